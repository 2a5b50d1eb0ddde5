#include "app/window/recording/recording_control.h"

#include "app/camera/camera_controller.h"
#include "app/core/localization.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/segmented_control.h"
#include "app/window/status/status_line.h"
#include "app/window/window_settings.h"
#include "app/window/window_texts.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace tarnel
{
namespace
{

constexpr double recordingTickSeconds = 0.5;
constexpr double recordingMessageSeconds = 3.0;

} // namespace

RecordingControl::RecordingControl(Widgets widgets, std::shared_ptr<CameraController> camera,
                                   UiScheduler &scheduler, PreviewOverlayPresenter &overlays,
                                   StatusLine &status, QObject *parent)
    : QObject(parent), widgets_(widgets), camera_(std::move(camera)), scheduler_(scheduler),
      overlays_(overlays), status_(status), recordingTimer_(scheduler.createTimer(this))
{
    updateVideoFormatSelection();
}

RecordingControl::~RecordingControl() = default;

void RecordingControl::recordClicked()
{
    // Starting and stopping from the window comes with the recording commands.
}

void RecordingControl::stopRecording()
{
    if (camera_)
        camera_->stopRecording();
}

void RecordingControl::stopActiveRecordingForSessionEnd(bool clearRecordingURL)
{
    if (!isRecording_ && !isStoppingRecording_)
        return;
    if (camera_)
        camera_->stopRecording();
    isRecording_ = false;
    isStoppingRecording_ = false;
    if (clearRecordingURL)
        currentRecordingURL_.reset();
    stopRecordingTimer();
    widgets_.recordButton->setEnabled(true);
    updateRecordButton();
}

void RecordingControl::cameraDidChangeRecording(bool recording, const std::optional<QString> &url)
{
    isRecording_ = recording;
    currentRecordingURL_ = url;
    if (recording) {
        isStoppingRecording_ = false;
        widgets_.recordButton->setEnabled(true);
        startRecordingTimerIfNeeded();
        updateRecordButton();
        status_.showTransientStatus(QStringLiteral("录像已开始"), QStringLiteral("Recording started"),
                                    recordingMessageSeconds);
        overlays_.replaceToastWithRecordingBar();
        return;
    }
    stopRecordingTimer();
    isStoppingRecording_ = false;
    widgets_.recordButton->setEnabled(true);
    updateRecordButton();
    if (recordingStoppedForLowDiskSpace_) {
        recordingStoppedForLowDiskSpace_ = false;
        status_.showTransientStatusText(
            localized(QStringLiteral("磁盘空间不足，录像已停止并保存。"),
                      QStringLiteral("Disk space was low. Recording stopped and saved.")),
            5.0);
    } else if (url) {
        status_.showTransientStatus(QStringLiteral("录像已保存"), QStringLiteral("Recording saved"),
                                    recordingMessageSeconds);
        overlays_.showPreviewToast(
            QStringLiteral("\u2713"),
            localized(QStringLiteral("视频保存成功"), QStringLiteral("Video saved successfully")),
            QStringLiteral("success"), 2.0, false);
    }
    emit recordingFinished();
}

void RecordingControl::updateRecordButton()
{
    widgets_.recordButton->setText(isRecording_ ? localizedUiText(QStringLiteral("Stop"))
                                                : localizedUiText(QStringLiteral("Record")));
    widgets_.recIndicatorLabel->setVisible(isRecording_);
    widgets_.videoFormatSegmented->setEnabled(!isRecording_);
    overlays_.updatePersistentRecordingPreviewToast();
}

void RecordingControl::startRecordingTimerIfNeeded()
{
    if (!recordingStartTime_)
        recordingStartTime_ = scheduler_.now();
    QPointer<RecordingControl> self(this);
    recordingTimer_->start(recordingTickSeconds, true, [self] {
        if (self)
            self->updateRecordButton();
    });
}

void RecordingControl::stopRecordingTimer()
{
    recordingTimer_->stop();
    recordingStartTime_.reset();
}

QString RecordingControl::formattedRecordingElapsedTime() const
{
    const qint64 seconds =
        recordingStartTime_ ? static_cast<qint64>(std::max(0.0, scheduler_.now() - *recordingStartTime_)) : 0;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QString> RecordingControl::recordingBarMessage() const
{
    if (!isRecording_)
        return std::nullopt;
    return localized(QStringLiteral("录像已开始"), QStringLiteral("Recording started")) +
           QStringLiteral("  ") + window_settings::videoExtension().toUpper() + QStringLiteral("  ") +
           formattedRecordingElapsedTime();
}

void RecordingControl::videoFormatChanged()
{
    // Storing the chosen container comes with the recording commands.
    updateVideoFormatSelection();
}

void RecordingControl::updateVideoFormatSelection()
{
    auto *segments = widgets_.videoFormatSegmented;
    segments->setLabel(0, QStringLiteral("MOV"));
    segments->setLabel(1, QStringLiteral("MP4"));
    segments->setSelectedSegment(window_settings::videoExtension() == QLatin1String("mov") ? 0 : 1);
}

} // namespace tarnel
