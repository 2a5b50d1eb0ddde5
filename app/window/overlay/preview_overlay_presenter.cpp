/*
 * Keeps one overlay mode for the live preview and draws it on each registered PreviewSurface.
 * Every public call first updates mode_, bar_, barShown_ and lastImage_, then forEachSurface
 * pushes the change to each surface that is still alive and drops the dead ones. Toasts run on two
 * UiTimers. Every change of bar owner bumps toastGeneration_, and each timer callback carries the
 * generation it started with, so a callback from an older toast finds the number changed and does
 * nothing. A surface added later is rebuilt from the stored state: the black message, or the last
 * image plus the current bar.
 */
#include "app/window/overlay/preview_overlay_presenter.h"

#include "app/core/localization.h"
#include "app/core/thread_checks.h"
#include "app/window/overlay/preview_overlay_rules.h"
#include "app/window/widgets/tarnel_theme.h"

#include <QPointer>
#include <algorithm>

namespace tarnel
{
namespace
{

// Delay before a restarted toast's bar goes from alpha 0 back to fully opaque, which makes the
// blink.
constexpr double toastBlinkSeconds = 0.06;
// Border alpha of the reconnect bar; the accent itself stays opaque for the badge.
constexpr double reconnectBorderAlpha = 0.68;
constexpr double toastBorderAlpha = 0.62;

// Takes the colour by value, so the caller's colour keeps its alpha; alpha is a 0 to 1 fraction,
// as setAlphaF expects.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

// The presenter owns both timers. The initial bar border (green at 0.58) is the same default a new
// PreviewSurface gives its bar, so bar_ and a fresh surface agree before any bar is shown.
PreviewOverlayPresenter::PreviewOverlayPresenter(UiScheduler &scheduler, QObject *parent)
    : QObject(parent), toastResetTimer_(scheduler.createTimer(this)),
      toastBlinkTimer_(scheduler.createTimer(this))
{
    bar_.border = withAlpha(TarnelTheme::successGreen, 0.58);
}

PreviewOverlayPresenter::~PreviewOverlayPresenter() = default;

template <typename Draw> void PreviewOverlayPresenter::forEachSurface(Draw draw)
{
    // Surfaces whose container was deleted are pruned here before each draw, not in removeSurface,
    // so a closed fullscreen preview drops out at the next update.
    surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(),
                                   [](PreviewSurface *surface) { return !surface->isAlive(); }),
                    surfaces_.end());
    for (PreviewSurface *surface : surfaces_)
        draw(*surface);
}

void PreviewOverlayPresenter::addSurface(PreviewSurface *surface)
{
    // Null and already registered surfaces are ignored, so adding one twice never draws it twice.
    if (!surface || std::find(surfaces_.begin(), surfaces_.end(), surface) != surfaces_.end())
        return;
    surfaces_.push_back(surface);
    // In black message mode only the message is replayed; lastImage_ was cleared and barShown_ set
    // false when the message went up.
    if (mode_ == PreviewOverlayMode::BlackMessage) {
        surface->showBlackMessage(previewBlackMessageText());
        return;
    }
    // Replays the last image (a null one clears the view) and, if a bar is up, bar_ with its
    // current alpha, so a surface added mid-blink matches the others.
    surface->setImage(lastImage_);
    if (barShown_)
        surface->showActionBar(bar_);
}

void PreviewOverlayPresenter::removeSurface(PreviewSurface *surface)
{
    // Removing an unknown surface changes nothing; a removed surface keeps whatever was last drawn
    // on it.
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
}

void PreviewOverlayPresenter::showFrame(const QImage &image)
{
    TARNEL_ASSERT_UI_THREAD();
    // Stored for surfaces added later. hasShownFrame_ lets showFrozenReconnectStatus hold a frame
    // even when no surface has one now.
    lastImage_ = image;
    hasShownFrame_ = true;
    forEachSurface([&](PreviewSurface &surface) { surface.setImage(image); });
    // Surfaces already have the new image, so leaving the black message only hides it, and leaving
    // reconnect stops the reset timer and hides the bar; Toast and RecordingBar are left as they
    // are.
    if (mode_ == PreviewOverlayMode::BlackMessage) {
        mode_ = PreviewOverlayMode::Clear;
        forEachSurface([](PreviewSurface &surface) { surface.hideBlackMessage(); });
    } else if (mode_ == PreviewOverlayMode::FrozenReconnect) {
        mode_ = PreviewOverlayMode::Clear;
        toastResetTimer_->stop();
        hideBar();
    }
}

void PreviewOverlayPresenter::redrawHeldFrame(const QImage &image)
{
    TARNEL_ASSERT_UI_THREAD();
    // Only while frozen; a null image is ignored so the held frame is never blanked.
    if (mode_ != PreviewOverlayMode::FrozenReconnect || image.isNull())
        return;
    lastImage_ = image;
    forEachSurface([&](PreviewSurface &surface) { surface.setImage(image); });
}

QString PreviewOverlayPresenter::previewBlackMessageText() const
{
    // Picks the Chinese or English strings by the current language; blackMessageText drops a blank
    // subtitle.
    return blackMessageText(localized(blackTitleZh_, blackTitleEn_),
                            localized(blackSubtitleZh_, blackSubtitleEn_));
}

void PreviewOverlayPresenter::showPreviewBlackMessage(const QString &titleZh, const QString &titleEn,
                                                      const QString &subtitleZh, const QString &subtitleEn)
{
    TARNEL_ASSERT_UI_THREAD();
    blackTitleZh_ = titleZh;
    blackTitleEn_ = titleEn;
    blackSubtitleZh_ = subtitleZh;
    blackSubtitleEn_ = subtitleEn;
    // The texts are kept for relabel. Stopping both timers and bumping the generation cancels
    // pending toast callbacks; clearing lastImage_ and barShown_ makes later surfaces show only
    // the message, while showBlackMessage clears each surface's view and bars.
    stopToastTimers();
    ++toastGeneration_;
    mode_ = PreviewOverlayMode::BlackMessage;
    barShown_ = false;
    lastImage_ = QImage();
    const QString text = previewBlackMessageText();
    forEachSurface([&](PreviewSurface &surface) { surface.showBlackMessage(text); });
}

void PreviewOverlayPresenter::dismissBlackMessage()
{
    if (mode_ != PreviewOverlayMode::BlackMessage)
        return;
    mode_ = PreviewOverlayMode::Clear;
    forEachSurface([](PreviewSurface &surface) { surface.hideBlackMessage(); });
}

bool PreviewOverlayPresenter::showFrozenReconnectStatus(const QString &zh, const QString &en,
                                                        const QColor &accent)
{
    // A frame counts if one was ever shown or any surface still holds one; with neither, it
    // returns false before any state changes.
    bool anyImage = hasShownFrame_;
    forEachSurface([&](PreviewSurface &surface) { anyImage = anyImage || surface.hasImage(); });
    if (!anyImage)
        return false;
    reconnectZh_ = zh;
    reconnectEn_ = en;
    stopToastTimers();
    ++toastGeneration_;
    mode_ = PreviewOverlayMode::FrozenReconnect;
    forEachSurface([](PreviewSurface &surface) { surface.hideBlackMessage(); });
    // The reconnect bar uses the "…" badge at full alpha; zh and en are kept so relabel can swap
    // the message.
    presentBar(
        {withAlpha(accent, reconnectBorderAlpha), QStringLiteral("\u2026"), accent, localized(zh, en), 1.0});
    return true;
}

void PreviewOverlayPresenter::showPreviewToast(const QString &icon, const QString &message,
                                               const QString &kind, double seconds, bool restartIfActive)
{
    TARNEL_ASSERT_UI_THREAD();
    // A toast in these modes is dropped, not queued.
    if (mode_ == PreviewOverlayMode::BlackMessage || mode_ == PreviewOverlayMode::FrozenReconnect)
        return;
    // It blinks only if restartIfActive and a toast bar is up now. The new bar then starts at
    // alpha 0, and endToastBlink makes it opaque 0.06 s later.
    const bool blinks = restartIfActive && mode_ == PreviewOverlayMode::Toast && barShown_;
    // A toast also takes over from the recording bar; expireToast brings that bar back.
    stopToastTimers();
    mode_ = PreviewOverlayMode::Toast;
    const qint64 generation = ++toastGeneration_;

    const QColor accent = toastAccentForKind(kind);
    presentBar({withAlpha(accent, toastBorderAlpha), icon, accent, message, blinks ? 0.0 : 1.0});

    // The callbacks hold a QPointer and the generation, so they do nothing if the presenter is
    // gone or a newer bar owns the timers.
    QPointer<PreviewOverlayPresenter> self(this);
    if (blinks) {
        toastBlinkTimer_->start(toastBlinkSeconds, false, [self, generation] {
            if (self)
                self->endToastBlink(generation);
        });
    }
    toastResetTimer_->start(seconds, false, [self, generation] {
        if (self)
            self->expireToast(generation);
    });
}

void PreviewOverlayPresenter::endToastBlink(qint64 generation)
{
    // Skipped if another toast, message, reconnect or clear has bumped the generation since.
    if (toastGeneration_ == generation)
        setBarAlpha(1.0);
}

void PreviewOverlayPresenter::expireToast(qint64 generation)
{
    if (toastGeneration_ != generation)
        return;
    // Stops the blink in case the toast's seconds run out before 0.06 s, and restores full
    // opacity.
    toastBlinkTimer_->stop();
    setBarAlpha(1.0);
    mode_ = PreviewOverlayMode::Clear;
    // A running recording gets its bar back; otherwise the bar goes.
    if (recordingBarMessage_) {
        refreshRecordingBar();
        return;
    }
    hideBar();
}

void PreviewOverlayPresenter::setRecordingBarMessage(std::optional<QString> message)
{
    // Always stored, even when the bar cannot show now, so expireToast and
    // replaceToastWithRecordingBar can show the newest text later.
    recordingBarMessage_ = std::move(message);
    refreshRecordingBar();
}

void PreviewOverlayPresenter::refreshRecordingBar()
{
    // Only Clear and RecordingBar give way; a toast, the black message and the reconnect bar keep
    // the bar.
    if (mode_ != PreviewOverlayMode::Clear && mode_ != PreviewOverlayMode::RecordingBar)
        return;
    if (!recordingBarMessage_) {
        // The recording has ended: its bar goes with it.
        if (mode_ == PreviewOverlayMode::RecordingBar) {
            mode_ = PreviewOverlayMode::Clear;
            hideBar();
        }
        return;
    }
    // RecordingControl calls this on each 0.5 s tick through setRecordingBarMessage, so the bar is
    // redrawn with the new elapsed time each time, and the bump keeps stale toast callbacks out.
    stopToastTimers();
    ++toastGeneration_;
    mode_ = PreviewOverlayMode::RecordingBar;
    presentBar({withAlpha(TarnelTheme::recordRed, toastBorderAlpha), QStringLiteral("\u25CF"),
                TarnelTheme::recordRed, *recordingBarMessage_, 1.0});
}

void PreviewOverlayPresenter::replaceToastWithRecordingBar()
{
    // Turning a Toast into Clear first lets refreshRecordingBar stop the toast timers and take the
    // bar when a recording message is set.
    if (mode_ == PreviewOverlayMode::Toast)
        mode_ = PreviewOverlayMode::Clear;
    refreshRecordingBar();
}

void PreviewOverlayPresenter::clearToast()
{
    // Bumping the generation and resetting alpha to 1 leaves a bar that was mid-blink opaque for
    // whatever shows next; the mode becomes Clear, so a later recording message can show again.
    if (mode_ != PreviewOverlayMode::Toast && mode_ != PreviewOverlayMode::RecordingBar)
        return;
    stopToastTimers();
    ++toastGeneration_;
    setBarAlpha(1.0);
    mode_ = PreviewOverlayMode::Clear;
    hideBar();
}

void PreviewOverlayPresenter::relabel()
{
    // A toast is not relabelled; its message came already localised from the caller.
    if (mode_ == PreviewOverlayMode::BlackMessage) {
        const QString text = previewBlackMessageText();
        forEachSurface([&](PreviewSurface &surface) { surface.showBlackMessage(text); });
    } else if (mode_ == PreviewOverlayMode::FrozenReconnect) {
        // Only the message changes; the border, symbol, accent and alpha in bar_ stay.
        bar_.message = localized(reconnectZh_, reconnectEn_);
        presentBar(bar_);
    } else if (mode_ == PreviewOverlayMode::RecordingBar) {
        refreshRecordingBar();
    }
}

void PreviewOverlayPresenter::presentBar(const PreviewBarContent &content)
{
    // Stored before drawing so addSurface and barContent see the same bar.
    bar_ = content;
    barShown_ = true;
    forEachSurface([&](PreviewSurface &surface) { surface.showActionBar(content); });
}

void PreviewOverlayPresenter::hideBar()
{
    // The content in bar_ is kept; only its visibility changes.
    barShown_ = false;
    forEachSurface([](PreviewSurface &surface) { surface.hideActionBar(); });
}

void PreviewOverlayPresenter::setBarAlpha(double alpha)
{
    // Stored so a surface added during a blink gets the current alpha.
    bar_.alpha = alpha;
    forEachSurface([&](PreviewSurface &surface) { surface.setActionBarAlpha(alpha); });
}

void PreviewOverlayPresenter::stopToastTimers()
{
    toastResetTimer_->stop();
    toastBlinkTimer_->stop();
}

} // namespace tarnel
