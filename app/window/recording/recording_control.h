#pragma once
// The window's side of recording: the Record / Stop button and its states, the checks before
// a recording starts (a usable save folder, enough free space), the file name, the REC
// indicator with the elapsed time, the 0.5 s tick that also watches the free space (measured
// at most every five seconds, a stop below the lower limit), the video-format choice (locked
// while recording), and the answers of the camera controller about the recording. Sessions
// that end (unplug, sleep, quit) stop a running recording through it.
//
//   state      isRecording  isStopping  button
//   Idle       false        false       "Record", enabled
//   Starting   false        false       "Record", enabled (file prepared, not yet confirmed)
//   Recording  true         false       "Stop", enabled, tick running
//   Stopping   false        true        "Record", disabled until the controller confirms
//
// Thread: UI thread only. The tick runs on a UiTimer holding the control through a QPointer.

#include "app/camera/recording/recording_result.h"
#include "app/core/recording_guard.h"
#include "app/core/ui_scheduler.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tarnel
{

class CameraController;
class FreeSpaceProbe;
class PreviewOverlayPresenter;
class SaveFolder;
class SegmentedControl;
class SoundEffects;
class StatusLine;
class ViewState;

class RecordingControl : public QObject
{
    Q_OBJECT
  public:
    struct Widgets {
        QPushButton *recordButton = nullptr;
        QLabel *recIndicatorLabel = nullptr;
        SegmentedControl *videoFormatSegmented = nullptr;
    };
    // Borrowed; each must outlive the control.
    struct Parts {
        PreviewOverlayPresenter *overlays = nullptr;
        StatusLine *status = nullptr;
        ViewState *view = nullptr;
        SaveFolder *folder = nullptr;
        SoundEffects *sounds = nullptr;
        const FreeSpaceProbe *freeSpace = nullptr; // the real volume when null
    };

    // `camera` may be null.
    RecordingControl(Widgets widgets, std::shared_ptr<CameraController> camera, UiScheduler &scheduler,
                     Parts parts, QObject *parent = nullptr);
    ~RecordingControl() override;

    bool isRecording() const { return isRecording_; }
    bool isStoppingRecording() const { return isStoppingRecording_; }
    // The file of the current or last recording; none once a recording left no file.
    const std::optional<QString> &currentRecordingPath() const { return currentRecordingPath_; }

    void recordClicked();
    void stopRecording();
    // A session ends while recording: the recording is stopped and the controls reset.
    void stopActiveRecordingForSessionEnd(bool clearRecordingPath);

    // The camera controller reports that a recording started, or how it ended. Only a saved
    // movie is announced as saved; a failure shows its cause, an empty recording says so.
    void recordingStarted(const QString &path);
    void recordingEnded(const RecordingResult &result);

    void updateRecordButton();
    QString formattedRecordingElapsedTime() const;
    // The recording bar's text while recording, none otherwise.
    std::optional<QString> recordingBarMessage() const;

    void videoFormatChanged();
    void updateVideoFormatSelection();

  signals:
    // A recording has been finished (its file is complete or it failed).
    void recordingFinished();

  private:
    bool ensureEnoughDiskSpaceBeforeRecording();
    void checkDiskSpaceDuringRecordingIfNeeded();
    std::optional<std::int64_t> availableDiskSpace() const;
    void beginStopping();
    void startRecordingTimerIfNeeded();
    void stopRecordingTimer();
    void returnToIdle();

    Widgets widgets_;
    std::shared_ptr<CameraController> camera_;
    UiScheduler &scheduler_;
    Parts parts_;

    bool isRecording_ = false;
    bool isStoppingRecording_ = false;
    std::optional<QString> currentRecordingPath_;
    std::unique_ptr<UiTimer> recordingTimer_;
    std::optional<double> recordingStartTime_;
    DiskSpaceCheckSchedule diskSpaceChecks_;
    bool recordingStoppedForLowDiskSpace_ = false;
};

} // namespace tarnel
