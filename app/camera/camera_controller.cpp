#include "app/camera/camera_controller.h"

#include "app/camera/microscope_identification.h"
#include "app/camera/preview_renderer.h"
#include "app/camera/recording/recording_frame_decoder.h"
#include "app/camera/view_geometry.h"
#include "app/core/thread_checks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <future>

namespace tarnel
{

namespace
{

bool rangeContains(const FrameRateRange &range, double rate)
{
    return range.minFrameRate <= rate && range.maxFrameRate >= rate;
}

bool formatHasRate(const CameraFormat &format, double rate)
{
    return std::any_of(format.frameRateRanges.begin(), format.frameRateRanges.end(),
                       [rate](const FrameRateRange &range) { return rangeContains(range, rate); });
}

// Runs `call` on the UI thread, later. QCoreApplication lives on the UI thread; the call
// itself checks whether its targets still exist.
template <typename Call> void postToUiThread(Call call)
{
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace

PreviewSize previewSizeForFrame(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    const PixelSize size = previewCapSize(width, height);
    return {size.width, size.height};
}

std::optional<CameraFormat> formatForResolution(const CameraDevice &device,
                                                const CameraResolution &resolution)
{
    const double rate = resolution.fps;
    const CameraFormat *best = nullptr;
    std::int64_t bestScore = 0;
    for (const CameraFormat &format : device.formats) {
        if (!formatHasRate(format, rate))
            continue;
        const std::int64_t score = std::llabs(std::int64_t(format.width) - resolution.width) +
                                   std::llabs(std::int64_t(format.height) - resolution.height);
        if (!best || score < bestScore) { // strict: the device's first wins a tie
            best = &format;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::shared_ptr<CameraController> CameraController::create(std::unique_ptr<CaptureBackend> backend)
{
    return create(std::move(backend), Options{});
}

std::shared_ptr<CameraController> CameraController::create(std::unique_ptr<CaptureBackend> backend,
                                                           Options options)
{
    auto controller = std::make_shared<CameraController>(Token{}, std::move(backend), options);
    // Made once the controller has an owner: the recorder's reports hold it weakly.
    controller->recorder_ = std::make_unique<Recorder>(
        Recorder::Options{options.applicationIdentifier + ".camera.recording",
                          std::move(options.movieFileSystem), std::move(options.movieWriterFactory)},
        controller->recorderReports());
    // The lanes hand each decoded frame to the recorder, and its preview to the frame queue
    // through a poster: a lane never holds the controller.
    controller->recordingDecodeStage_ = std::make_unique<RecordingDecodeStage>(
        RecordingDecodeStage::laneCountForThisMachine(), options.applicationIdentifier + ".rec.decode",
        [recorder = controller->recorder_.get(), post = controller->frameQueue_.poster(),
         weak = controller->weak_from_this()](RecordedFrame frame) {
            recorder->append(frame);
            post([weak, frame = std::move(frame)] {
                if (auto self = weak.lock())
                    self->producePreview(frame);
            });
        });
    return controller;
}

CameraController::CameraController(Token, std::unique_ptr<CaptureBackend> backend, Options options)
    : backend_(std::move(backend)), clock_(options.clock ? options.clock : std::make_shared<SteadyClock>()),
      previewRenderer_(std::make_unique<PreviewRenderer>()),
      frameQueue_(options.applicationIdentifier + ".camera.frames"),
      sessionQueue_(options.applicationIdentifier + ".camera.session")
{
    // Made here: the session queue it posts to is declared (and built) after it.
    controlsSession_ =
        CameraControlsSession::create(sessionQueue_.poster(), sessionQueue_.currentThreadTest());
}

CameraController::~CameraController()
{
    // The capture thread must not call into a half-destroyed controller: its sink holds the
    // controller weakly, and closing the device joins the thread. When the last owner is a
    // job on the session queue, this runs on that queue, where the backend lives anyway.
    backend_->closeDevice();
}

void CameraController::setDelegate(CameraControllerDelegate *delegate)
{
    TARNEL_ASSERT_UI_THREAD();
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject *>(delegate);
    Q_ASSERT(!delegate || delegateObject_);
}

std::vector<CameraDevice> CameraController::discoverDevices()
{
    // Listing opens every video node and asks it for its formats: never on the UI thread.
    TARNEL_ASSERT_THREAD(sessionQueue_.isCurrentThread());
    std::vector<CameraDevice> devices = backend_->discoverDevices();
    sortDevicesForDiscovery(devices);
    return devices;
}

void CameraController::listDevices(DeviceListHandler answer)
{
    TARNEL_ASSERT_UI_THREAD();
    sessionQueue_.post([weak = weak_from_this(), answer = std::move(answer)]() mutable {
        auto self = weak.lock();
        if (!self)
            return;
        std::vector<CameraDevice> devices = self->discoverDevices();
        postToUiThread([weak, answer = std::move(answer), devices = std::move(devices)]() mutable {
            if (weak.lock())
                answer(std::move(devices));
        });
    });
}

void CameraController::start(std::optional<std::string> deviceUniqueID, CameraResolution resolution)
{
    TARNEL_ASSERT_UI_THREAD();
    // The selection travels with the job, so each start job sees the values of its own call
    // and the session queue is the only thread that touches the selected fields.
    const std::uint64_t session = ++sessionNumber_;
    sessionQueue_.post(
        [weak = weak_from_this(), id = std::move(deviceUniqueID), resolution, session]() mutable {
            if (auto self = weak.lock())
                self->configureAndStart(std::move(id), resolution, session);
        });
}

void CameraController::stop()
{
    TARNEL_ASSERT_UI_THREAD();
    ++sessionNumber_; // the stream being stopped no longer reports its end
    sessionQueue_.post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->stopOnSessionQueue();
    });
}

void CameraController::stopOnSessionQueue()
{
    TARNEL_ASSERT_THREAD(sessionQueue_.isCurrentThread());
    clearLatestFrame();
    // Whatever its stream is doing (running, or ended by itself on an unplugged camera), the
    // device is let go: a dead node held open keeps the driver's resources, and the next start
    // opens the camera afresh anyway. The controls hold a handle of their own on the node.
    controlsSession_->detach();
    backend_->closeDevice();
    streamingSession_ = 0;
    // A frame taken from the camera just before the stop may still wait on the frame queue and
    // would fill the slot again; clearing once more behind it leaves the slot empty for good.
    frameQueue_.post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->clearLatestFrame();
    });
}

StreamEndHandler CameraController::makeStreamEndHandler(std::uint64_t session)
{
    // Like the frame sink, this runs on the capture thread and must not own the controller
    // there, not even for a moment: it only posts.
    return [weak = weak_from_this(), post = sessionQueue_.poster(), session](const StreamEnd &end) {
        post([weak, session] {
            if (auto self = weak.lock())
                self->releaseEndedStream(session);
        });
        postToDelegate(weak, [session, end](CameraController &self, CameraControllerDelegate &delegate) {
            // A stop or a new start since then has dealt with this camera already.
            if (session == self.sessionNumber_)
                delegate.cameraLost(self, end);
        });
    };
}

void CameraController::releaseEndedStream(std::uint64_t session)
{
    TARNEL_ASSERT_THREAD(sessionQueue_.isCurrentThread());
    if (session != streamingSession_)
        return; // a later start or a stop has dealt with the device already
    // The controls' own handle would keep the unplugged node held too.
    controlsSession_->detach();
    backend_->closeDevice();
    streamingSession_ = 0;
}

void CameraController::clearLatestFrame()
{
    std::lock_guard lock(latestFrameLock_);
    latestFrame_.reset();
}

void CameraController::configureAndStart(std::optional<std::string> deviceUniqueID,
                                         CameraResolution resolution, std::uint64_t session)
{
    TARNEL_ASSERT_THREAD(sessionQueue_.isCurrentThread());
    selectedDeviceUniqueID_ = std::move(deviceUniqueID);
    selectedResolution_ = resolution;

    const std::vector<CameraDevice> devices = discoverDevices();
    const CameraDevice *device = nullptr;
    if (selectedDeviceUniqueID_) {
        auto match = std::find_if(devices.begin(), devices.end(), [&](const CameraDevice &candidate) {
            return candidate.uniqueID == *selectedDeviceUniqueID_;
        });
        if (match != devices.end())
            device = &*match;
    }
    if (!device) {
        if (auto index = preferredDeviceIndex(devices); index && *index < devices.size())
            device = &devices[*index];
        else if (devices.empty()) {
            postStartFailure(CameraStartFailure::NoCameraFound);
            return;
        } else
            device = &devices.front();
    }

    const std::vector<CameraResolution> supported = supportedResolutions(*device);
    if (!supported.empty() &&
        std::find(supported.begin(), supported.end(), selectedResolution_) == supported.end())
        selectedResolution_ = supported.front();

    // V4L2 has no session preset: the format and frame interval chosen below decide the
    // stream. Removing the old input and output stops a running stream; it is restarted with
    // the new configuration below, which is how a start while running reconfigures it.
    controlsSession_->detach();
    backend_->closeDevice();
    streamingSession_ = 0;

    const OpenResult opened = backend_->openDevice(*device);
    if (opened.outcome == OpenOutcome::Failed) {
        postStartFailure(CameraStartFailure::OpenFailed, opened.error);
        return;
    }
    if (opened.outcome == OpenOutcome::Refused) {
        postStartFailure(CameraStartFailure::InputRefused);
        return;
    }

    if (const std::optional<CameraFormat> format = formatForResolution(*device, selectedResolution_)) {
        const double rate = selectedResolution_.fps;
        const CaptureResult applied =
            backend_->setFormat(*format, formatHasRate(*format, rate) ? std::optional(rate) : std::nullopt);
        if (!applied.ok()) {
            postStartFailure(CameraStartFailure::FormatRejected, applied.error);
            return;
        }
    }

    const bool outputAdded = backend_->prepareOutput(makeFrameSink(), makeStreamEndHandler(session));
    if (!outputAdded) {
        postStartFailure(CameraStartFailure::OutputRefused);
        return;
    }

    if (!backend_->isStreaming()) {
        // A stream that will not start is a failed start, not a connected camera.
        const CaptureResult started = backend_->startStreaming();
        if (!started.ok()) {
            postStartFailure(CameraStartFailure::StreamFailed, started.error);
            return;
        }
    }
    streamingSession_ = session;
    // Every start (launch, replug, wake) brings the camera's remembered control values back.
    controlsSession_->attach(backend_->openControls(*device), backend_->controlStoreGroup(*device));
    postToDelegate(weak_from_this(), [](CameraController &self, CameraControllerDelegate &delegate) {
        delegate.cameraConnected(self);
    });
}

FrameSink CameraController::makeFrameSink()
{
    return
        [weak = weak_from_this(), busy = frameQueueBusy_, post = frameQueue_.poster()](CameraFramePtr frame) {
            if (!frame || busy->exchange(true))
                return; // the frame queue is still on the previous frame: this one is late
            post([weak, busy, frame = std::move(frame)] {
                if (auto self = weak.lock())
                    self->processFrame(frame);
                busy->store(false);
            });
        };
}

void CameraController::processFrame(const CameraFramePtr &frame)
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    if (!previewRenderer_->hasStreamSize(*frame))
        return;
    {
        std::lock_guard lock(latestFrameLock_);
        latestFrame_ = frame;
    }
    if (offerToRecorder(frame))
        return; // its preview comes from the picture decoded for the recorder
    if (recorder_->isRecording() && !previewDueForFrameLeftOut())
        return;
    producePreview(frame);
}

bool CameraController::offerToRecorder(const CameraFramePtr &frame)
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    if (!recordingDecodeStage_->hasIdleLane() ||
        !recorder_->acceptsFrame(recordingDecodeStage_->framesOnTheWay()))
        return false; // not recording, or no room: this frame is left out of it
    recordingDecodeStage_->decode(frame);
    return true;
}

bool CameraController::previewDueForFrameLeftOut() const
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    // On one core the frame queue decodes the recorder's frames itself, between frames: a
    // frame left out is shown as when nothing records, so the live picture comes first.
    if (recordingDecodeStage_->decodesOnFeedingThread())
        return true;
    // A picture being decoded for the recorder brings a preview soon; decoding this frame as
    // well would take the processor from it, and then show a newer frame, so that the
    // recorder's picture would arrive stale and be dropped (measured: half the previews lost
    // with sensor-noise 4K frames).
    if (recordingDecodeStage_->framesOnTheWay() > 0)
        return false;
    return framePreviewCostMS_ < cheapFramePreviewMS ||
           clock_->nowMilliseconds() - lastFrameMS_ >= previewStallMS;
}

// The throttle and the one-image gate; true when a preview is to be rendered now (the gate is
// then held until the image is delivered or given up).
bool CameraController::previewGateOpens(PreviewSource source)
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    const double now = clock_->nowMilliseconds();
    // The throttle is for the camera's stream. A refresh is the one image of a changed view (a
    // held picture gets no later frame to make up for it), and a recorder's picture comes at
    // most once per recorded frame, often right behind the one before (two lanes finished).
    if (source == PreviewSource::Stream && now - lastFrameMS_ < previewFrameIntervalMS)
        return false;
    lastFrameMS_ = now;
    std::lock_guard lock(previewUpdateLock_);
    if (previewMainUpdatePending_) {
        // The UI has not taken the last image yet; a refresh, or the recorder's newest
        // picture, is made once it has.
        if (source == PreviewSource::Refresh)
            previewRefreshOwed_.store(true);
        else if (source == PreviewSource::RecorderPicture)
            recorderPictureOwed_ = true;
        return false;
    }
    previewMainUpdatePending_ = true;
    return true;
}

namespace
{
double threadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
} // namespace

void CameraController::producePreview(const CameraFramePtr &frame, PreviewSource source)
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    if (!previewGateOpens(source))
        return;
    const double started = threadCpuMilliseconds();
    RegionPreviewImage preview = regionRenderer_.render(*frame, currentPreviewView());
    // A running average: one slow frame (a key frame, a busy moment) does not flip the choice.
    framePreviewCostMS_ += (threadCpuMilliseconds() - started - framePreviewCostMS_) / 4;
    deliverPreview(std::move(preview), frame->timestampNs);
}

void CameraController::producePreview(RecordedFrame decoded)
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    // A picture decoded for the recorder arrives late: skipped when a newer frame is shown.
    if (!decoded.image || decoded.timestampNs < newestPreviewTimestampNs_)
        return;
    if (!previewGateOpens(PreviewSource::RecorderPicture)) {
        // Shown once the UI has taken the image before it, unless a newer one comes first.
        waitingRecorderPicture_ = std::move(decoded);
        return;
    }
    waitingRecorderPicture_ = {};
    deliverPreview(regionRenderer_.render(*decoded.image, decoded.fullRangeColor, currentPreviewView()),
                   decoded.timestampNs);
}

PreviewView CameraController::currentPreviewView()
{
    std::lock_guard lock(previewViewLock_);
    return previewView_;
}

// Sends a rendered preview to the UI; a frame that did not render gives the gate back.
void CameraController::deliverPreview(RegionPreviewImage preview, std::int64_t timestampNs)
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    if (preview.image.isNull()) {
        std::lock_guard lock(previewUpdateLock_);
        previewMainUpdatePending_ = false;
        return;
    }
    newestPreviewTimestampNs_ = timestampNs;
    waitingRecorderPicture_ = {}; // older than what is shown now
    postPreviewImage(std::move(preview));
}

void CameraController::postPreviewImage(RegionPreviewImage preview)
{
    postToUiThread([weak = weak_from_this(), preview = std::move(preview)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->delegateObject_ && self->delegate_)
            self->delegate_->previewImageArrived(*self, preview);
        bool recorderPictureOwed = false;
        {
            std::lock_guard lock(self->previewUpdateLock_);
            self->previewMainUpdatePending_ = false;
            recorderPictureOwed = std::exchange(self->recorderPictureOwed_, false);
        }
        if (self->previewRefreshOwed_.exchange(false)) {
            self->refreshPreview();
        } else if (recorderPictureOwed) {
            self->frameQueue_.post([weak] {
                if (auto owner = weak.lock())
                    owner->producePreview(std::exchange(owner->waitingRecorderPicture_, {}));
            });
        }
    });
}

void CameraController::updatePreviewView(const PreviewView &view)
{
    TARNEL_ASSERT_UI_THREAD();
    std::lock_guard lock(previewViewLock_);
    previewView_ = view;
}

void CameraController::refreshPreview()
{
    TARNEL_ASSERT_UI_THREAD();
    if (previewRefreshQueued_.exchange(true))
        return; // the queued refresh will read the view as it is by then
    frameQueue_.post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->previewRefreshQueued_.store(false);
        if (const CameraFramePtr frame = self->latestRawFrame())
            self->producePreview(frame, PreviewSource::Refresh);
    });
}

void CameraController::postToDelegate(std::weak_ptr<CameraController> weak, DelegateCall call)
{
    // Only the UI thread takes the controller: a capture or recording thread must never own it.
    postToUiThread([weak = std::move(weak), call = std::move(call)] {
        auto self = weak.lock();
        if (self && self->delegateObject_ && self->delegate_)
            call(*self, *self->delegate_);
    });
}

void CameraController::postStartFailure(CameraStartFailure failure, CaptureError error)
{
    postToDelegate(weak_from_this(), [start = CameraStartError{failure, std::move(error)}](
                                         CameraController &self, CameraControllerDelegate &delegate) {
        delegate.cameraStartFailed(self, start);
    });
}

// The recorder reports on its queue; the news goes on to the delegate on the UI thread. The
// reports hold the controller weakly: the recorder must never own it.
Recorder::Reports CameraController::recorderReports()
{
    return {[weak = weak_from_this()](const QString &path) {
                postToDelegate(weak, [path](CameraController &self, CameraControllerDelegate &delegate) {
                    delegate.recordingStarted(self, path);
                });
            },
            [weak = weak_from_this()](const RecordingResult &result) {
                postToDelegate(weak, [result](CameraController &self, CameraControllerDelegate &delegate) {
                    delegate.recordingEnded(self, result);
                });
            }};
}

CameraFramePtr CameraController::latestRawFrame()
{
    std::lock_guard lock(latestFrameLock_);
    return latestFrame_;
}

QImage CameraController::latestFullImage()
{
    TARNEL_ASSERT_UI_THREAD();
    const CameraFramePtr frame = latestRawFrame();
    if (!frame)
        return {};
    // A renderer of its own: the frame queue's is busy on its thread.
    return PreviewRenderer().renderFullSize(*frame);
}

void CameraController::finishPendingWork()
{
    TARNEL_ASSERT_UI_THREAD();
    TARNEL_ASSERT_THREAD(!sessionQueue_.isCurrentThread() && !frameQueue_.isCurrentThread() &&
                         !recorder_->isCurrentThread());
    sessionQueue_.drain();
    frameQueue_.drain();
    recordingDecodeStage_->drain();
    frameQueue_.drain(); // the previews the decode lanes handed back
    recorder_->drain();
}

CameraResolution CameraController::selectedResolutionForTesting()
{
    std::promise<CameraResolution> answer;
    auto result = answer.get_future();
    sessionQueue_.post([this, &answer] { answer.set_value(selectedResolution_); });
    return result.get();
}

bool CameraController::isRecording() const
{
    return recorder_->isRecording();
}

void CameraController::startRecording(const QString &path)
{
    TARNEL_ASSERT_UI_THREAD();
    recorder_->start(path);
}

void CameraController::stopRecording()
{
    TARNEL_ASSERT_UI_THREAD();
    recorder_->stop();
}

void CameraController::updateMovieOutputViewOptions(bool horizontalMirror, int rotationDegrees,
                                                    std::optional<double> zoomFactor)
{
    TARNEL_ASSERT_UI_THREAD();
    recorder_->updateViewOptions(horizontalMirror, rotationDegrees, zoomFactor);
}

} // namespace tarnel
