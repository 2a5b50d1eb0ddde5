#pragma once
// The fullscreen preview's window: frameless, above other windows, covering one screen, black,
// holding its own image view and the overlays that mirror the main preview's (the "no camera"
// message and the toast bar), plus a hint that fades out shortly after opening. Built when the
// preview opens and thrown away when it closes; fullscreen_preview.h decides when.
//
// Thread: UI thread only. The hint's delay and fade run on timers of the given scheduler.

#include "app/window/ui_scheduler.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QScreen;

namespace tarnel
{

class PreviewImageView;
class PreviewToastIconBadgeView;

class TarnelFullscreenWindow : public QWidget
{
    Q_OBJECT
  public:
    static constexpr double hintVisibleSeconds = 2.2;
    static constexpr double hintFadeSeconds = 0.35;

    explicit TarnelFullscreenWindow(UiScheduler &scheduler);
    ~TarnelFullscreenWindow() override;

    // Escape pressed while the window itself has the keyboard.
    std::function<void()> onEscapePressed;
    // The desktop closes the window (its close shortcut, a session ending).
    std::function<void()> onCloseRequested;

    // The screen a preview of `mainWindow` belongs on: the main window's screen, else the
    // primary screen; none when the system has no screen.
    static QScreen *screenFor(const QWidget *mainWindow);
    // Covers `screen` in the full-screen state and takes the keyboard.
    void presentOn(QScreen *screen);

    QWidget *rootView() const { return root_; }
    PreviewImageView *imageView() const { return imageView_; }
    QLabel *disconnectedLabel() const { return disconnectedLabel_; }
    QFrame *actionBar() const { return actionBar_; }
    PreviewToastIconBadgeView *actionIconBadge() const { return actionIconBadge_; }
    QLabel *actionMessageLabel() const { return actionMessageLabel_; }
    // The exit hint; none once it has faded out.
    QLabel *hintLabel() const { return hint_; }

    // The toast bar's border colour and opacity (the badge and the text are set directly).
    void setActionBarLook(const QColor &border, double alpha);
    QColor actionBarBorderColor() const { return actionBarBorder_; }
    double actionBarAlpha() const { return actionBarAlpha_; }

    // Places the overlays for the current size and texts.
    void relayout();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildOverlays();
    void buildHint();
    void fadeHintStep();

    UiScheduler &scheduler_;
    QWidget *root_ = nullptr;
    PreviewImageView *imageView_ = nullptr;
    QLabel *disconnectedLabel_ = nullptr;
    QFrame *actionBar_ = nullptr;
    PreviewToastIconBadgeView *actionIconBadge_ = nullptr;
    QLabel *actionMessageLabel_ = nullptr;
    QPointer<QLabel> hint_;
    QColor actionBarBorder_;
    double actionBarAlpha_ = 1.0;
    double hintFadeStart_ = 0;
    std::unique_ptr<UiTimer> hintDelay_;
    std::unique_ptr<UiTimer> hintFade_;
};

} // namespace tarnel
