#pragma once
// The fullscreen preview's window: frameless, above other windows, covering one screen, black.
// It holds a preview surface of its own (image view, "no camera" message, toast bar), which the
// overlay presenter draws on like the main preview's, laid out for the whole screen, and a hint
// that fades out shortly after opening. Built when the preview opens and thrown away when it
// closes; fullscreen_preview.h decides when. Escape, its keyboard way out, is read by the
// application's key filter (keys/keyboard_shortcut_filter.h).
//
// Thread: UI thread only. The hint's delay and fade run on timers of the given scheduler.

#include "app/core/ui_scheduler.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QScreen;

namespace tarnel
{

class PreviewContainer;
class PreviewImageView;
class PreviewSurface;
class PreviewToastIconBadgeView;

class TarnelFullscreenWindow : public QWidget
{
    Q_OBJECT
  public:
    static constexpr double hintVisibleSeconds = 2.2;
    static constexpr double hintFadeSeconds = 0.35;

    explicit TarnelFullscreenWindow(UiScheduler &scheduler);
    ~TarnelFullscreenWindow() override;

    // The desktop closes the window (its close shortcut, a session ending).
    std::function<void()> onCloseRequested;

    // The screen a preview of `mainWindow` belongs on: the main window's screen, else the
    // primary screen; none when the system has no screen.
    static QScreen *screenFor(const QWidget *mainWindow);
    // Covers `screen` in the full-screen state and takes the keyboard.
    void presentOn(QScreen *screen);

    PreviewSurface &surface() const { return *surface_; }
    QWidget *rootView() const;
    PreviewImageView *imageView() const;
    QLabel *disconnectedLabel() const;
    QFrame *actionBar() const;
    PreviewToastIconBadgeView *actionIconBadge() const;
    QLabel *actionMessageLabel() const;
    // The exit hint; none once it has faded out.
    QLabel *hintLabel() const { return hint_; }

  protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildHint();
    void fadeHintStep();

    UiScheduler &scheduler_;
    PreviewContainer *root_ = nullptr;
    std::unique_ptr<PreviewSurface> surface_;
    QPointer<QLabel> hint_;
    double hintFadeStart_ = 0;
    std::unique_ptr<UiTimer> hintDelay_;
    std::unique_ptr<UiTimer> hintFade_;
};

} // namespace tarnel
