// The status line with its history, and the overlays over the preview: the black message, the
// frozen reconnect bar, toasts and the recording bar.

#include "app/window/main_window_controller.h"

#include "app/core/localization.h"
#include "app/window/preview_container.h"
#include "app/window/preview_image_view.h"
#include "app/window/preview_overlay_rules.h"
#include "app/window/preview_toast_icon_badge_view.h"
#include "app/window/tarnel_theme.h"
#include "app/window/window_settings.h"

#include <QLabel>

namespace tarnel
{
namespace
{

constexpr double transientStatusTextSeconds = 5.0;
constexpr double toastBlinkSeconds = 0.06;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

// Any pending reset of a transient message is cancelled because the steady text now shows
// directly. Both languages are stored so a later reset can redraw the text in whatever language is
// current then.
void MainWindowController::setSteadyStatus(const QString &zh, const QString &en)
{
    statusResetWorkItem->stop();
    steadyStatusChinese = zh;
    steadyStatusEnglish = en;
    const QString text = localized(zh, en);
    statusLabel->setText(text);
    recordRecentStatus(text);
}

void MainWindowController::setSteadyStatusText(const QString &text)
{
    statusResetWorkItem->stop();
    steadyStatusChinese = text;
    steadyStatusEnglish = text;
    statusLabel->setText(text);
    recordRecentStatus(text);
}

// The text is translated at call time, so it keeps its language until it expires. Only the steady
// text restored afterward is looked up again.
void MainWindowController::showTransientStatus(const QString &zh, const QString &en, double seconds)
{
    showTransientStatusFor(localized(zh, en), seconds);
}

// A text already in its final language always stays for the same time, whatever is asked.
void MainWindowController::showTransientStatusText(const QString &text, double)
{
    showTransientStatusFor(text, transientStatusTextSeconds);
}

// Each call cancels the previous reset, so the newest text gets its full time: two 3 s messages
// one second apart leave the second visible for 3 s. The QPointer lets the callback skip its work
// if the controller is gone by then.
void MainWindowController::showTransientStatusFor(const QString &text, double seconds)
{
    statusResetWorkItem->stop();
    statusLabel->setText(text);
    recordRecentStatus(text);
    QPointer<MainWindowController> self(this);
    statusResetWorkItem->start(seconds, false, [self] {
        if (!self)
            return;
        self->statusLabel->setText(localized(self->steadyStatusChinese, self->steadyStatusEnglish));
    });
}

void MainWindowController::recordRecentStatus(const QString &text)
{
    recentStatus_.record(text);
}

QString MainWindowController::previewBlackMessageText() const
{
    return blackMessageText(localized(previewBlackTitleChinese, previewBlackTitleEnglish),
                            localized(previewBlackSubtitleChinese, previewBlackSubtitleEnglish));
}

// The titles are stored so previewBlackMessageText can rebuild the message later. Both image views
// are cleared and the toast generation is bumped, so toast callbacks still pending do nothing. The
// bar and the action and recording labels are hidden under the message.
void MainWindowController::showPreviewBlackMessage(const QString &titleZh, const QString &titleEn,
                                                   const QString &subtitleZh, const QString &subtitleEn)
{
    previewBlackTitleChinese = titleZh;
    previewBlackTitleEnglish = titleEn;
    previewBlackSubtitleChinese = subtitleZh;
    previewBlackSubtitleEnglish = subtitleEn;
    previewActionResetWorkItem->stop();
    previewToastRestartWorkItem->stop();
    ++previewToastGeneration;
    previewActionShowsTransientToast = false;
    previewShowsPersistentReconnectStatus = false;
    isHoldingLastFrameDuringReconnect = false;
    preview->clearImage();
    if (fullscreenImageView)
        fullscreenImageView->clearImage();
    previewDisconnectedLabel->setText(previewBlackMessageText());
    syncFullscreenPreviewOverlays();
    previewDisconnectedLabel->show();
    previewDisconnectedLabel->raise();
    previewActionLabel->hide();
    previewActionBar->hide();
    previewRecordingLabel->hide();
    previewContainer->relayoutOverlays();
    syncFullscreenPreviewOverlays();
}

// Returns false and changes nothing when there is no frame to hold: neither view shows an image
// and no processed frame was kept. No reset timer is started, so this bar does not expire on its
// own; display() clears it when a frame arrives.
bool MainWindowController::showFrozenReconnectStatus(const QString &zh, const QString &en,
                                                     const QColor &accent)
{
    const bool fullscreenHasImage = fullscreenImageView && fullscreenImageView->hasImage();
    if (!preview->hasImage() && !fullscreenHasImage && lastProcessedFrame.isNull())
        return false;
    isHoldingLastFrameDuringReconnect = true;
    previewShowsPersistentReconnectStatus = true;
    previewActionResetWorkItem->stop();
    previewToastRestartWorkItem->stop();
    ++previewToastGeneration;
    previewActionShowsTransientToast = false;
    previewDisconnectedLabel->hide();

    presentActionBar(withAlpha(accent, 0.68), QStringLiteral("\u2026"), accent, localized(zh, en), 1.0);
    return true;
}

// Border and alpha are kept in fields before the style is applied, so endToastBlink and
// expireToast can restyle the bar by changing the alpha alone.
void MainWindowController::presentActionBar(const QColor &border, const QString &symbol, const QColor &accent,
                                            const QString &message, double alpha)
{
    previewActionBarBorderColor = border;
    previewActionIconBadge->setSymbol(symbol);
    previewActionIconBadge->setAccentColor(accent);
    previewActionMessageLabel->setText(message);
    previewActionLabel->hide();
    previewRecordingLabel->hide();
    previewActionBarAlpha = alpha;
    applyActionBarStyle();
    previewActionBar->show();
    previewActionBar->raise();
    previewContainer->relayoutOverlays();
    syncFullscreenPreviewOverlays();
}

void MainWindowController::showPreviewToast(const QString &icon, const QString &message, const QString &kind,
                                            double seconds, bool restartIfActive)
{
    // Toasts never cover the black message or the frozen reconnect status.
    if (previewDisconnectedLabel->isVisibleTo(previewContainer) || isHoldingLastFrameDuringReconnect)
        return;
    // Blinking needs all of these: restartIfActive, a transient toast already up, its bar visible,
    // and that bar not being the reconnect bar. A first toast therefore appears at full opacity.
    const bool blinks = restartIfActive && previewActionShowsTransientToast &&
                        previewActionBar->isVisibleTo(previewContainer) &&
                        !previewShowsPersistentReconnectStatus;
    previewActionResetWorkItem->stop();
    previewToastRestartWorkItem->stop();
    previewShowsPersistentReconnectStatus = false;
    previewActionShowsTransientToast = true;
    // Both timers capture this number. endToastBlink and expireToast do nothing once a newer
    // toast, the black message or a reconnect bar has moved it on.
    const qint64 generation = ++previewToastGeneration;

    const QColor accent = toastAccentForKind(kind);
    // When blinking, the bar starts at alpha 0 and endToastBlink restores it to 1.0 after
    // toastBlinkSeconds (60 ms).
    presentActionBar(withAlpha(accent, 0.62), icon, accent, message, blinks ? 0.0 : 1.0);

    QPointer<MainWindowController> self(this);
    if (blinks) {
        previewToastRestartWorkItem->start(toastBlinkSeconds, false, [self, generation] {
            if (self)
                self->endToastBlink(generation);
        });
    }
    previewActionResetWorkItem->start(seconds, false, [self, generation] {
        if (self)
            self->expireToast(generation);
    });
}

void MainWindowController::endToastBlink(qint64 generation)
{
    if (previewToastGeneration != generation)
        return;
    previewActionBarAlpha = 1.0;
    applyActionBarStyle();
    syncFullscreenPreviewOverlays();
}

// While recording, the recording bar replaces the expired toast. This works because
// previewActionShowsTransientToast is cleared before updatePersistentRecordingPreviewToast checks
// it.
void MainWindowController::expireToast(qint64 generation)
{
    if (previewToastGeneration != generation)
        return;
    previewToastRestartWorkItem->stop();
    previewActionBarAlpha = 1.0;
    applyActionBarStyle();
    previewActionShowsTransientToast = false;
    if (!previewShowsPersistentReconnectStatus) {
        if (isRecording) {
            updatePersistentRecordingPreviewToast();
            return;
        }
        previewActionBar->hide();
    }
    syncFullscreenPreviewOverlays();
}

// The bar appears only when no black message, transient toast or reconnect bar is up, and it has
// no expiry timer. In English with extension "mp4" it reads "Recording started  MP4  " plus the
// elapsed time.
void MainWindowController::updatePersistentRecordingPreviewToast()
{
    if (!isRecording || previewDisconnectedLabel->isVisibleTo(previewContainer) ||
        previewActionShowsTransientToast || previewShowsPersistentReconnectStatus)
        return;
    previewActionResetWorkItem->stop();
    previewToastRestartWorkItem->stop();
    ++previewToastGeneration;
    const QString message = localized(QStringLiteral("开始录像"), QStringLiteral("Recording started")) +
                            QStringLiteral("  ") + window_settings::videoExtension().toUpper() +
                            QStringLiteral("  ") + formattedRecordingElapsedTime();
    presentActionBar(withAlpha(TarnelTheme::recordRed, 0.62), QStringLiteral("\u25CF"),
                     TarnelTheme::recordRed, message, 1.0);
}

} // namespace tarnel
