#pragma once
// The one capture session of the application. The window creates it, becomes its delegate,
// and asks it to list the cameras, to start a camera at a resolution, to stop, to record, and
// for the newest full-resolution frame. It chooses the device and format, runs the session on
// its session queue, receives every frame on its frame queue, keeps the newest frame, offers
// frames to its recorder (recording/recorder.h), hands the image controls of each camera it
// starts to its controls session (camera_controls_session.h), and sends throttled preview
// images (at most one per 16 ms, of the region the window's view shows, at its surface's
// pixels) and typed events to the delegate on the UI thread. Every failure becomes a typed
// event; nothing is thrown.
//
// Threads: created on the UI thread through create(); the public operations are called on the
// UI thread and never wait for the camera (each asserts it in checked builds). Two serial
// queues, one thread each: session (listing, configuration, start, stop) and frames (every
// camera frame); the recorder has a third, at a lower scheduling priority. Queued work holds
// the controller through a weak_ptr and does nothing once it is gone, so the last owner may
// let go at any time. Three mutexes, each guarding only the fields listed under it, held for a
// copy or a flag, never while another is held or while calling out.
//
// While recording, the frame queue only admits frames: one the recorder has room for goes to
// the recording decode stage (lanes of their own at the recorder's priority), which decodes
// it once for both the movie and the preview; the frame queue renders the preview from that
// picture. A frame left out of the recording gets a preview of its own only when that is
// cheap or the live picture would otherwise stall, so a decode-bound camera spends the cores
// on frames that are kept.

#include "app/camera/camera_controller_delegate.h"
#include "app/camera/camera_controls_session.h"
#include "app/camera/camera_device.h"
#include "app/camera/camera_frame.h"
#include "app/camera/camera_resolution.h"
#include "app/camera/capture_backend.h"
#include "app/camera/monotonic_clock.h"
#include "app/camera/recording/i420_image.h"
#include "app/camera/recording/movie_file.h"
#include "app/camera/recording/movie_writer.h"
#include "app/camera/recording/recorder.h"
#include "app/camera/recording/recording_decode_stage.h"
#include "app/camera/region_preview_renderer.h"
#include "app/camera/serial_queue.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnel
{

class PreviewRenderer;
class RecordingFrameDecoder;

class CameraController : public std::enable_shared_from_this<CameraController>
{
    struct Token {
    };

  public:
    struct Options {
        // Prefix of the three queue (thread) names.
        std::string applicationIdentifier = "org.tarnel.TarnelMac";
        // The preview throttle's clock; the steady clock when none is given.
        std::shared_ptr<const MonotonicClock> clock;
        // Where movies go and how they are written; the real file system and the FFmpeg writer
        // when none is given.
        std::shared_ptr<MovieFileSystem> movieFileSystem;
        MovieWriterFactory movieWriterFactory;
    };

    static std::shared_ptr<CameraController> create(std::unique_ptr<CaptureBackend> backend);
    static std::shared_ptr<CameraController> create(std::unique_ptr<CaptureBackend> backend, Options options);

    CameraController(Token, std::unique_ptr<CaptureBackend> backend, Options options);
    ~CameraController();
    CameraController(const CameraController &) = delete;
    CameraController &operator=(const CameraController &) = delete;

    // The delegate must be a QObject living on the UI thread; it is held weakly (QPointer).
    // Pass nullptr to detach.
    void setDelegate(CameraControllerDelegate *delegate);

    using DeviceListHandler = std::function<void(std::vector<CameraDevice> devices)>;
    // Lists the capture cameras on the session queue, in discovery order (microscopes first),
    // and hands the list to `answer` on the UI thread, after the work queued on the session
    // queue before it. Not called once the controller is gone; `answer` checks its own target.
    void listDevices(DeviceListHandler answer);

    // Starts (or reconfigures) the camera with this unique id, or the preferred one when the
    // id is none or unknown, at this resolution or the nearest supported one. Returns at once.
    void start(std::optional<std::string> deviceUniqueID, CameraResolution resolution);

    // Drops the newest frame, stops streaming and lets go of the camera device, whatever state
    // its stream is in (running, or ended by itself). Returns at once; no status is posted.
    void stop();

    // The newest camera frame at full resolution (Format_RGB32), rendered now; null when no
    // frame has arrived since the last start, or after stop().
    QImage latestFullImage();
    // The newest camera frame as it came from the camera (still compressed for MJPEG), for
    // decoding off the UI thread; null as for latestFullImage(). Any thread.
    CameraFramePtr latestRawFrame();

    // --- Recording, forwarded to the recorder. ---

    // True while a recording is armed or writing (not once a stop was asked for). Any thread.
    bool isRecording() const;
    // Records into the movie file at `path` from the next frame on (mp4 or mov by extension).
    // The delegate hears recordingStarted() and later recordingEnded().
    void startRecording(const QString &path);
    // Ends the recording; no frame is appended after this returns.
    void stopRecording();
    // The view burned into recorded frames: mirror, rotation in degrees (0, 90, 180, 270),
    // zoom (at least 1.0; none keeps the current zoom).
    void updateMovieOutputViewOptions(bool horizontalMirror, int rotationDegrees,
                                      std::optional<double> zoomFactor);

    // --- The preview. ---

    // The view the preview images are made for: the region the user sees, at the device pixels
    // of the surface showing it. Copied once per frame; the default view makes classic
    // previews of the whole frame.
    void updatePreviewView(const PreviewView &view);
    // Renders the newest frame once more for the current view, under the same throttle and
    // one-image gate as live frames; nothing when no frame is kept.
    void refreshPreview();

    // Blocks until the work queued so far on the session, frame, decode and recording queues
    // has run (in that order, so frames posted by a start are covered). For shutdown, so that a
    // recording being finished is not lost; never while the application is running, since it
    // blocks the calling thread.
    void finishPendingWork();

    // The image controls of the camera that streams now: attached when a stream starts,
    // detached when it stops or ends. Any thread (see camera_controls_session.h).
    const std::shared_ptr<CameraControlsSession> &controlsSession() const { return controlsSession_; }

    // --- For tests and benches. ---

    // The resolution the last start settled on (read on the session queue).
    CameraResolution selectedResolutionForTesting();

  private:
    // Session queue. `session` numbers the start call a job belongs to (see sessionNumber_).
    std::vector<CameraDevice> discoverDevices();
    void configureAndStart(std::optional<std::string> deviceUniqueID, CameraResolution resolution,
                           std::uint64_t session);
    void stopOnSessionQueue();
    void releaseEndedStream(std::uint64_t session);
    void clearLatestFrame(); // any thread

    // The sink given to the backend. On the capture thread it hands each frame to the frame
    // queue, dropping it while the frame queue is still busy with the previous one (late
    // frames are discarded, never queued). It holds no strong reference to the controller, so
    // the controller is never destroyed on the capture thread.
    FrameSink makeFrameSink();
    // Told, on any thread, when the stream of this start ended by itself: lets go of the device
    // on the session queue and tells the delegate, unless a stop or start came since.
    StreamEndHandler makeStreamEndHandler(std::uint64_t session);
    // Frame queue. An MJPEG frame whose header gives another size than the stream's is
    // corrupt (a glitching or hostile device): it is dropped before anything is allocated for
    // the size it claims, and never becomes the newest frame.
    void processFrame(const CameraFramePtr &frame);
    // Hands the frame to the recording decode stage when the recorder has room for it.
    bool offerToRecorder(const CameraFramePtr &frame);
    // Whether a frame left out of the recording gets a preview decoded from it.
    bool previewDueForFrameLeftOut() const;
    // The preview of a frame, rendered from the camera's data, or from the picture decoded for
    // the recorder. Older frames than the one last shown are skipped (pictures decoded for
    // the recorder arrive late).
    enum class PreviewSource : std::uint8_t { Stream, Refresh, RecorderPicture };
    void producePreview(const CameraFramePtr &frame, PreviewSource source = PreviewSource::Stream);
    void producePreview(RecordedFrame decoded);
    bool previewGateOpens(PreviewSource source);
    PreviewView currentPreviewView(); // any thread
    void deliverPreview(RegionPreviewImage preview, std::int64_t timestampNs);

    // Any thread: queue a delegate call on the UI thread, skipped when either side is gone.
    using DelegateCall = std::function<void(CameraController &, CameraControllerDelegate &)>;
    static void postToDelegate(std::weak_ptr<CameraController> weak, DelegateCall call);
    void postStartFailure(CameraStartFailure failure, CaptureError error = {});
    void postPreviewImage(RegionPreviewImage preview);
    Recorder::Reports recorderReports();

    // UI thread only.
    QPointer<QObject> delegateObject_;
    CameraControllerDelegate *delegate_ = nullptr;
    // Counts start() and stop() calls; a stream started by one call reports its end only while
    // no later call came.
    std::uint64_t sessionNumber_ = 0;

    const std::unique_ptr<CaptureBackend> backend_; // session queue only
    const std::shared_ptr<const MonotonicClock> clock_;

    // Session queue only.
    std::optional<std::string> selectedDeviceUniqueID_;
    CameraResolution selectedResolution_{1920, 1080, 30};
    std::uint64_t streamingSession_ = 0; // the start whose stream the backend holds; 0: none

    std::mutex latestFrameLock_;
    CameraFramePtr latestFrame_; // newest frame, full size, untransformed

    // Frame queue only.
    double lastFrameMS_ = 0;
    std::int64_t newestPreviewTimestampNs_ = 0; // the frame the newest preview shows
    double framePreviewCostMS_ = 0;             // processor time of a preview decoded from a frame
    RecordedFrame waitingRecorderPicture_;      // the newest recorder picture the gate held back
    std::unique_ptr<PreviewRenderer> previewRenderer_;
    static constexpr double previewFrameIntervalMS = 16;
    // While recording, a frame left out gets its own preview when none is on its way from the
    // recorder's decoding and either decoding one costs less than this (a quarter of a 30 fps
    // frame interval) or no preview went out for the stall time (three such intervals).
    static constexpr double cheapFramePreviewMS = 8;
    static constexpr double previewStallMS = 100;

    std::mutex previewUpdateLock_;
    bool previewMainUpdatePending_ = false; // a preview image is on its way to the UI thread
    bool recorderPictureOwed_ = false;      // a recorder's picture waits for the gate to open

    // The view preview images are made for, set on the UI thread.
    std::mutex previewViewLock_;
    PreviewView previewView_;
    RegionPreviewRenderer regionRenderer_;          // frame queue only
    std::atomic<bool> previewRefreshQueued_{false}; // one refresh waits on the frame queue at most
    std::atomic<bool> previewRefreshOwed_{false};   // a refresh met a pending image: redo it after

    // Set by the capture thread while a frame waits for or runs on the frame queue; shared
    // with the sink, which may outlive the controller for a moment.
    const std::shared_ptr<std::atomic<bool>> frameQueueBusy_ = std::make_shared<std::atomic<bool>>(false);

    // Made with the session queue's poster, which it holds without the controller; set once in
    // the constructor, attached and detached on the session queue only.
    std::shared_ptr<CameraControlsSession> controlsSession_;

    // Made by create(); its jobs touch only the recorder, and the frame queue, which feeds
    // it, is destroyed before it.
    std::unique_ptr<Recorder> recorder_;
    // Made by create() too; destroyed before the recorder its lanes hand frames to.
    std::unique_ptr<RecordingDecodeStage> recordingDecodeStage_;

    // Declared last: destroyed first, so no queued job outlives the fields it may touch.
    SerialQueue frameQueue_;
    SerialQueue sessionQueue_;
};

// The preview size for a frame: previewCapSize() of the view geometry, the largest size of
// the frame's aspect inside 960 × 540, and the frame's own size when it already fits.
struct PreviewSize {
    int width = 0;
    int height = 0;
    bool operator==(const PreviewSize &) const = default;
};
PreviewSize previewSizeForFrame(int width, int height);

// The format the camera is switched to for a resolution: among formats with a frame-rate
// range containing the rate, the one closest in size (|Δw| + |Δh|), the device's first on a
// tie; none when no format has the rate.
std::optional<CameraFormat> formatForResolution(const CameraDevice &device,
                                                const CameraResolution &resolution);

} // namespace tarnel
