#pragma once
// The window's side of recording: the Record / Stop button and its states, the REC indicator,
// the video-format choice (locked while recording), the elapsed-time tick, and the answers of
// the camera controller about the recording. Sessions that end (unplug, sleep, quit) stop a
// running recording through it.
//
// Thread: UI thread only. The tick runs on a UiTimer holding the control through a QPointer.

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
class PreviewOverlayPresenter;
class SegmentedControl;
class StatusLine;

class RecordingControl : public QObject
{
    Q_OBJECT
  public:
    struct Widgets {
        QPushButton *recordButton = nullptr;
        QLabel *recIndicatorLabel = nullptr;
        SegmentedControl *videoFormatSegmented = nullptr;
    };

    // Everything given is borrowed and must outlive the control; `camera` may be null.
    RecordingControl(Widgets widgets, std::shared_ptr<CameraController> camera, UiScheduler &scheduler,
                     PreviewOverlayPresenter &overlays, StatusLine &status, QObject *parent = nullptr);
    ~RecordingControl() override;

    bool isRecording() const { return isRecording_; }
    bool isStoppingRecording() const { return isStoppingRecording_; }
    const std::optional<QString> &currentRecordingURL() const { return currentRecordingURL_; }

    void recordClicked();
    void stopRecording();
    // A session ends while recording: the recording is stopped and the controls reset.
    void stopActiveRecordingForSessionEnd(bool clearRecordingURL);

    // The camera controller reports that a recording started or ended.
    void cameraDidChangeRecording(bool recording, const std::optional<QString> &url);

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
    void startRecordingTimerIfNeeded();
    void stopRecordingTimer();

    Widgets widgets_;
    std::shared_ptr<CameraController> camera_;
    UiScheduler &scheduler_;
    PreviewOverlayPresenter &overlays_;
    StatusLine &status_;

    bool isRecording_ = false;
    bool isStoppingRecording_ = false;
    std::optional<QString> currentRecordingURL_;
    std::unique_ptr<UiTimer> recordingTimer_;
    std::optional<double> recordingStartTime_;
    bool recordingStoppedForLowDiskSpace_ = false;
};

} // namespace tarnel
