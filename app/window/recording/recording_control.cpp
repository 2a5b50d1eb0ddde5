/*
 * Runs the record button from click to result. recordClicked checks free space and the folder,
 * picks the file path and asks the camera to start; recordingStarted and recordingEnded are the
 * camera's answers and set isRecording_ and isStoppingRecording_. While recording, a 0.5 s timer
 * refreshes the button, the REC indicator and the overlay recording bar through
 * updateRecordButton, and checks free space when diskSpaceChecks_ says a check is due. A stop,
 * asked for by a click or by low space, disables the button until recordingEnded returns to idle.
 * Each step reports to the status line and the overlay presenter.
 */
#include "app/window/recording/recording_control.h"

#include "app/camera/camera_controller.h"
#include "app/core/free_space.h"
#include "app/core/localization.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/core/thread_checks.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/recording/save_folder.h"
#include "app/window/status/status_line.h"
#include "app/window/texts/camera_event_texts.h"
#include "app/window/texts/window_texts.h"
#include "app/window/view/view_state.h"
#include "app/window/widgets/segmented_control.h"
#include "app/window/widgets/symbol_icons.h"
#include "app/window/widgets/tarnel_theme.h"
#include "platform/sound/sound_effects.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <utility>

namespace tarnel
{
namespace
{

// Tick of the elapsed time display and of the free space checks.
constexpr double recordingTickSeconds = 0.5;
constexpr double recordingMessageSeconds = 3.0;
constexpr double recordingStepMessageSeconds = 1.5;
constexpr double startingToastSeconds = 1.2;

} // namespace

RecordingControl::RecordingControl(Widgets widgets, std::shared_ptr<CameraController> camera,
                                   UiScheduler &scheduler, Parts parts, QObject *parent)
    : QObject(parent), widgets_(widgets), camera_(std::move(camera)), scheduler_(scheduler), parts_(parts),
      recordingTimer_(scheduler.createTimer(this))
{
    // Selects the saved video format in the segmented control from the start.
    updateVideoFormatSelection();
}

RecordingControl::~RecordingControl() = default;

void RecordingControl::recordClicked()
{
    TARNEL_ASSERT_UI_THREAD();
    // Clicks during a stop are ignored; beginStopping also disables the button.
    if (isStoppingRecording_)
        return; // the stop is under way
    if (isRecording_) {
        // Stopping clears the toast or recording bar first, and beginStopping then removes the
        // recording message.
        parts_.status->showTransientStatus(QStringLiteral("正在停止录像…"),
                                           QStringLiteral("Stopping recording…"),
                                           recordingStepMessageSeconds);
        parts_.overlays->clearToast();
        beginStopping();
        return;
    }

    // Each check returns with no state changed when it fails; the disk check also makes sure the
    // output folder is ready before it is created.
    if (!ensureEnoughDiskSpaceBeforeRecording())
        return;
    if (!parts_.folder->createOutputFolder(QStringLiteral("无法创建视频文件："),
                                           QStringLiteral("Cannot create video file: ")))
        return;
    const QString folder = parts_.folder->folderPath();
    // The path is stored before the camera answers; recordingStarted overwrites it with the path
    // the camera reports.
    const QString path = captureFilePath(folder, timestampString(), currentVideoFormatExtension());
    currentRecordingPath_ = path;
    // A new attempt starts the disk checks afresh and clears any earlier low space stop.
    diskSpaceChecks_.reset();
    recordingStoppedForLowDiskSpace_ = false;
    parts_.status->showTransientStatus(QStringLiteral("正在开始录像…"), QStringLiteral("Starting recording…"),
                                       recordingStepMessageSeconds);
    // A 1.2 s "i" toast that recordingStarted replaces with the recording bar.
    parts_.overlays->showPreviewToast(
        QStringLiteral("i"),
        localized(QStringLiteral("正在开始录像…"), QStringLiteral("Starting recording…")),
        QStringLiteral("info"), startingToastSeconds, false);
    // Without a camera only the messages appear. The mirror, rotation and zoom go to the camera
    // before the start so the movie matches the view.
    if (camera_) {
        const ViewState &view = *parts_.view;
        camera_->updateMovieOutputViewOptions(view.horizontalMirror(), view.rotationDegrees(),
                                              view.zoomFactor());
        camera_->startRecording(path);
    }
}

void RecordingControl::beginStopping()
{
    // isRecording_ is cleared before updateRecordButton, so the button reads Record, the indicator
    // hides and the recording bar goes; the disabled button is enabled again by returnToIdle.
    isStoppingRecording_ = true;
    isRecording_ = false;
    stopRecordingTimer();
    updateRecordButton();
    widgets_.recordButton->setEnabled(false);
    stopRecording();
}

void RecordingControl::stopRecording()
{
    if (camera_)
        camera_->stopRecording();
}

std::optional<std::int64_t> RecordingControl::availableDiskSpace() const
{
    // Uses the injected freeSpace probe when there is one, else the system's.
    return availableDiskSpaceBytes(parts_.folder->folderPath(),
                                   parts_.freeSpace ? *parts_.freeSpace : systemFreeSpaceProbe());
}

bool RecordingControl::ensureEnoughDiskSpaceBeforeRecording()
{
    if (!parts_.folder->ensureOutputFolderReady())
        return false;
    const std::optional<UserMessage> problem = freeSpaceProblemBeforeRecording(availableDiskSpace());
    if (!problem)
        return true;
    // A problem plays an alert and stays in the status line until it is replaced.
    parts_.sounds->playAlert();
    parts_.status->setSteadyStatusText(problem->text());
    return false;
}

void RecordingControl::checkDiskSpaceDuringRecordingIfNeeded()
{
    // Checks only while a recording runs and no stop is under way, and only when diskSpaceChecks_
    // reports a check is due at the scheduler's time.
    if (!isRecording_ || isStoppingRecording_ || !diskSpaceChecks_.takeDue(scheduler_.now()))
        return;
    const std::optional<UserMessage> problem = freeSpaceProblemDuringRecording(availableDiskSpace());
    if (!problem)
        return;
    // The flag makes recordingEnded report a low space stop instead of a plain save.
    recordingStoppedForLowDiskSpace_ = true;
    parts_.status->showTransientStatusText(problem->text(), recordingMessageSeconds);
    beginStopping();
}

void RecordingControl::stopActiveRecordingForSessionEnd(bool clearRecordingPath)
{
    // Unlike beginStopping, this returns to idle at once instead of waiting for recordingEnded; a
    // caller can keep the path by passing false.
    if (!isRecording_ && !isStoppingRecording_)
        return;
    if (camera_)
        camera_->stopRecording();
    isRecording_ = false;
    isStoppingRecording_ = false;
    if (clearRecordingPath)
        currentRecordingPath_.reset();
    stopRecordingTimer();
    widgets_.recordButton->setEnabled(true);
    updateRecordButton();
}

void RecordingControl::recordingStarted(const QString &path)
{
    TARNEL_ASSERT_UI_THREAD();
    isRecording_ = true;
    currentRecordingPath_ = path;
    isStoppingRecording_ = false;
    widgets_.recordButton->setEnabled(true);
    diskSpaceChecks_.reset();
    // The start time is set only when unset, so the elapsed time keeps counting.
    startRecordingTimerIfNeeded();
    updateRecordButton();
    parts_.status->showTransientStatus(QStringLiteral("录像已开始"), QStringLiteral("Recording started"),
                                       recordingMessageSeconds);
    // While the starting toast was up, updateRecordingButton could only store the bar text; this
    // swaps the toast for the bar.
    parts_.overlays->replaceToastWithRecordingBar();
}

void RecordingControl::returnToIdle()
{
    isRecording_ = false;
    stopRecordingTimer();
    isStoppingRecording_ = false;
    widgets_.recordButton->setEnabled(true);
    updateRecordButton();
}

void RecordingControl::recordingEnded(const RecordingResult &result)
{
    TARNEL_ASSERT_UI_THREAD();
    returnToIdle();
    // Reads the low space flag and clears it in one step for the next recording.
    const bool stoppedForLowDiskSpace = std::exchange(recordingStoppedForLowDiskSpace_, false);
    // The path is kept only when the result has a file.
    currentRecordingPath_ = result.hasFile() ? std::optional(result.path) : std::nullopt;
    switch (result.outcome) {
    case RecordingResult::Outcome::Saved:
        // The fragmented notice comes before the low space notice, and only a plain save gets the
        // 2 s success toast; both notices stay for 5 s.
        if (result.keptFragmented) {
            // It plays; only the index that makes seeking fast is missing. Say why.
            parts_.status->showTransientStatus(
                QStringLiteral("录像已保存。可用空间不足，无法建立索引：可以播放，但跳转可能较慢。"),
                QStringLiteral(
                    "Recording saved. Too little free space to index it: it plays, but seeking may be slow."),
                5.0);
        } else if (stoppedForLowDiskSpace) {
            parts_.status->showTransientStatusText(
                localized(QStringLiteral("磁盘空间不足，录像已停止并保存。"),
                          QStringLiteral("Disk space was low. Recording stopped and saved.")),
                5.0);
        } else {
            parts_.status->showTransientStatus(QStringLiteral("录像已保存"),
                                               QStringLiteral("Recording saved"), recordingMessageSeconds);
            parts_.overlays->showPreviewToast(
                QStringLiteral("\u2713"),
                localized(QStringLiteral("视频保存成功"), QStringLiteral("Video saved successfully")),
                QStringLiteral("success"), 2.0, false);
        }
        break;
    case RecordingResult::Outcome::Failed:
        // A failure stays in the status line until something replaces it.
        parts_.status->setSteadyStatusText(recordingFailureMessage(result.error).text());
        break;
    case RecordingResult::Outcome::EndedEmpty: {
        const UserMessage empty = recordingEndedEmptyMessage();
        parts_.status->showTransientStatus(empty.zh, empty.en, recordingMessageSeconds);
        break;
    }
    }
    // Emitted after every outcome.
    emit recordingFinished();
}

void RecordingControl::updateRecordButton()
{
    QPushButton *button = widgets_.recordButton;
    // The text, icon and indicator follow isRecording_, and each tick calls this, so the elapsed
    // time in the indicator updates.
    button->setText(isRecording_ ? localizedUiText(QStringLiteral("Stop"))
                                 : localizedUiText(QStringLiteral("Record")));
    button->setIcon(symbolIcon(isRecording_ ? QStringLiteral("stop.circle") : QStringLiteral("record.circle"),
                               isRecording_ ? TarnelTheme::recordRed : TarnelTheme::primaryText));
    QString indicator =
        QStringLiteral("\u25CF ") + localized(QStringLiteral("录像中"), QStringLiteral("REC"));
    if (isRecording_)
        indicator += QLatin1Char(' ') + formattedRecordingElapsedTime();
    widgets_.recIndicatorLabel->setText(indicator);
    widgets_.recIndicatorLabel->setVisible(isRecording_);
    // The format cannot change while recording.
    widgets_.videoFormatSegmented->setEnabled(!isRecording_);
    updateVideoFormatSelection();
    // The message is null when not recording, which removes the recording bar.
    parts_.overlays->setRecordingBarMessage(recordingBarMessage());
}

void RecordingControl::startRecordingTimerIfNeeded()
{
    // The start time is kept when the timer is restarted; only stopRecordingTimer clears it.
    if (!recordingStartTime_)
        recordingStartTime_ = scheduler_.now();
    QPointer<RecordingControl> self(this);
    // The callback holds a QPointer, so a tick after this control is deleted does nothing; each
    // tick updates the display and then checks free space.
    recordingTimer_->start(recordingTickSeconds, true, [self] {
        if (!self)
            return;
        self->updateRecordButton();
        self->checkDiskSpaceDuringRecordingIfNeeded();
    });
}

void RecordingControl::stopRecordingTimer()
{
    recordingTimer_->stop();
    recordingStartTime_.reset();
}

QString RecordingControl::formattedRecordingElapsedTime() const
{
    // With no start time, the shared formatter is given nullopt.
    if (!recordingStartTime_)
        return tarnel::formattedRecordingElapsedTime(std::nullopt);
    return tarnel::formattedRecordingElapsedTime(scheduler_.now() - *recordingStartTime_);
}

std::optional<QString> RecordingControl::recordingBarMessage() const
{
    if (!isRecording_)
        return std::nullopt;
    // e.g. "Recording started  MP4  " followed by the elapsed time, with two spaces between the
    // parts.
    return localized(QStringLiteral("录像已开始"), QStringLiteral("Recording started")) +
           QStringLiteral("  ") + currentVideoFormatExtension().toUpper() + QStringLiteral("  ") +
           formattedRecordingElapsedTime();
}

void RecordingControl::videoFormatChanged()
{
    if (!isRecording_) {
        // Segment 0 means mov and anything else mp4. The choice is saved only when idle;
        // updateVideoFormatSelection then shows the current format again.
        const QString format = widgets_.videoFormatSegmented->selectedSegment() == 0 ? QStringLiteral("mov")
                                                                                     : QStringLiteral("mp4");
        openSettings()->setValue(QLatin1String(videoFormatDefaultsKey), format);
    }
    updateVideoFormatSelection();
}

void RecordingControl::updateVideoFormatSelection()
{
    auto *segments = widgets_.videoFormatSegmented;
    // An extension other than "mov" selects MP4.
    segments->setLabel(0, QStringLiteral("MOV"));
    segments->setLabel(1, QStringLiteral("MP4"));
    segments->setSelectedSegment(currentVideoFormatExtension() == QLatin1String("mov") ? 0 : 1);
}

} // namespace tarnel
