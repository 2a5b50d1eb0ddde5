#pragma once
// What is drawn over the live preview: the black message (no picture), the frozen last frame
// with a reconnect bar, short toasts, and the bar that shows a running recording. One mode at a
// time; the presenter owns that state, the toast timers and their generation, and draws it on
// every registered surface (the main preview, and the fullscreen preview while it is open).
//
// Thread: UI thread only. Delays run on UiTimers; each holds the presenter through a QPointer.

#include "app/core/ui_scheduler.h"
#include "app/window/overlay/preview_surface.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tarnel
{

enum class PreviewOverlayMode {
    Clear,           // live picture, nothing over it
    BlackMessage,    // no picture; a title and subtitle in the centre
    FrozenReconnect, // the last frame held, with a reconnect bar
    Toast,           // a short message bar that expires
    RecordingBar,    // the bar of a running recording
};

class PreviewOverlayPresenter : public QObject
{
    Q_OBJECT
  public:
    PreviewOverlayPresenter(UiScheduler &scheduler, QObject *parent = nullptr);
    ~PreviewOverlayPresenter() override;

    // The surfaces drawn on. A surface added later is brought up to the current state at once.
    void addSurface(PreviewSurface *surface);
    void removeSurface(PreviewSurface *surface);

    PreviewOverlayMode mode() const { return mode_; }

    // A new picture for the preview: shown on every surface; it ends the black message and the
    // frozen reconnect state.
    void showFrame(const QImage &image);
    // The held picture redrawn (a zoom or turn while frozen): replaces it on every surface and
    // keeps the reconnect state; nothing in any other state.
    void redrawHeldFrame(const QImage &image);

    void showPreviewBlackMessage(const QString &titleZh, const QString &titleEn, const QString &subtitleZh,
                                 const QString &subtitleEn);
    QString previewBlackMessageText() const;
    // Hides the black message when it is up (the camera reports it is connected).
    void dismissBlackMessage();

    // Holds the last frame with a reconnect bar. False, with nothing changed, when there is no
    // frame to hold.
    bool showFrozenReconnectStatus(const QString &zh, const QString &en, const QColor &accent);
    bool isHoldingLastFrameDuringReconnect() const { return mode_ == PreviewOverlayMode::FrozenReconnect; }

    // A toast for `seconds`; never over the black message or the reconnect bar. With
    // restartIfActive a toast replacing another blinks.
    void showPreviewToast(const QString &icon, const QString &message, const QString &kind, double seconds,
                          bool restartIfActive);

    // The bar text of a running recording, or none when no recording runs; the recording
    // control tells every change. Shows or refreshes the recording bar unless a toast, the black
    // message or the reconnect bar is up; hides it when no recording runs.
    void setRecordingBarMessage(std::optional<QString> message);
    // The recording bar replaces a toast that is up (a recording has just started).
    void replaceToastWithRecordingBar();
    // Takes down a toast or the recording bar at once, fully opaque for the next one (a
    // recording is being stopped). The black message and the reconnect bar stay.
    void clearToast();

    // The current bar, for tests and for surfaces added later.
    const PreviewBarContent &barContent() const { return bar_; }
    bool barShown() const { return barShown_; }

    // Redraws the texts in the current language.
    void relabel();

  private:
    void refreshRecordingBar();
    void presentBar(const PreviewBarContent &content);
    void hideBar();
    void setBarAlpha(double alpha);
    void stopToastTimers();
    void expireToast(qint64 generation);
    void endToastBlink(qint64 generation);
    template <typename Draw> void forEachSurface(Draw draw);

    std::vector<PreviewSurface *> surfaces_;
    PreviewOverlayMode mode_ = PreviewOverlayMode::Clear;
    bool hasShownFrame_ = false;
    QImage lastImage_;

    QString blackTitleZh_ = QStringLiteral("摄像头已断开");
    QString blackTitleEn_ = QStringLiteral("Camera disconnected");
    QString blackSubtitleZh_ = QStringLiteral("重新连接显微镜后，实时预览将自动恢复");
    QString blackSubtitleEn_ =
        QStringLiteral("Live preview will resume automatically after reconnecting the microscope");
    QString reconnectZh_;
    QString reconnectEn_;

    std::optional<QString> recordingBarMessage_;
    PreviewBarContent bar_;
    bool barShown_ = false;
    qint64 toastGeneration_ = 0;
    std::unique_ptr<UiTimer> toastResetTimer_;
    std::unique_ptr<UiTimer> toastBlinkTimer_;
};

} // namespace tarnel
