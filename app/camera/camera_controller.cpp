#include "app/camera/camera_controller.h"

#include "app/camera/microscope_identification.h"
#include "app/camera/preview_renderer.h"
#include "app/camera/recording/recording_frame_decoder.h"
#include "app/camera/view_geometry.h"
#include "app/core/localization.h"
#include "app/core/thread_checks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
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

// What the delegate is told when a stream ends by itself.
QString streamLostReason(const StreamEnd &end)
{
    switch (end.cause) {
    case StreamEndCause::Stalled:
        return localized(QStringLiteral("摄像头已停止发送画面。"),
                         QStringLiteral("The camera stopped sending pictures."));
    case StreamEndCause::DeviceLost:
        return localized(QStringLiteral("摄像头已断开。"), QStringLiteral("The camera was disconnected."));
    case StreamEndCause::DeviceError:
        break;
    }
    return localized(QStringLiteral("摄像头出错："), QStringLiteral("Camera error: ")) +
           QString::fromStdString(end.error.description);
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
    return std::make_shared<CameraController>(Token{}, std::move(backend), std::move(options));
}

CameraController::CameraController(Token, std::unique_ptr<CaptureBackend> backend, Options options)
    : backend_(std::move(backend)), clock_(options.clock ? options.clock : std::make_shared<SteadyClock>()),
      previewRenderer_(std::make_unique<PreviewRenderer>()),
      recordingDecoder_(std::make_unique<RecordingFrameDecoder>()),
      decodedPreviewRenderer_(std::make_unique<I420PreviewRenderer>()),
      recording_(makeRecordingState(options)),
      recordingQueue_(options.applicationIdentifier + ".camera.recording", SerialQueue::Priority::Background),
      frameQueue_(options.applicationIdentifier + ".camera.frames"),
      sessionQueue_(options.applicationIdentifier + ".camera.session")
{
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
    std::vector<CameraDevice> devices = backend_->discoverDevices();
    sortDevicesForDiscovery(devices);
    return devices;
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
    // opens the camera afresh anyway.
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
        postToUiThread([weak, session, reason = streamLostReason(end)] {
            auto self = weak.lock();
            // A stop or a new start since then has dealt with this camera already.
            if (!self || session != self->sessionNumber_)
                return;
            if (self->delegateObject_ && self->delegate_)
                self->delegate_->cameraControllerDidLoseStream(*self, reason);
        });
    };
}

void CameraController::releaseEndedStream(std::uint64_t session)
{
    TARNEL_ASSERT_THREAD(sessionQueue_.isCurrentThread());
    if (session != streamingSession_)
        return; // a later start or a stop has dealt with the device already
    backend_->closeDevice();
    streamingSession_ = 0;
}

void CameraController::clearLatestFrame()
{
    std::lock_guard lock(latestRawPixelBufferLock_);
    latestRawPixelBuffer_.reset();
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
            postStatus(QStringLiteral("未找到摄像头。请插入显微镜后点击刷新。"),
                       QStringLiteral("No camera found. Connect the microscope and click Refresh."));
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
    backend_->closeDevice();
    streamingSession_ = 0;

    const OpenResult opened = backend_->openDevice(*device);
    if (opened.outcome == OpenOutcome::Failed) {
        postStatus(QStringLiteral("摄像头启动失败："), QStringLiteral("Camera start failed: "),
                   QString::fromStdString(opened.error.description));
        return;
    }
    if (opened.outcome == OpenOutcome::Refused) {
        postStatus(QStringLiteral("无法添加摄像头输入。"), QStringLiteral("Cannot add camera input."));
        return;
    }

    if (const std::optional<CameraFormat> format = formatForResolution(*device, selectedResolution_)) {
        const double rate = selectedResolution_.fps;
        const CaptureResult applied =
            backend_->setFormat(*format, formatHasRate(*format, rate) ? std::optional(rate) : std::nullopt);
        if (!applied.ok()) {
            postStatus(QStringLiteral("摄像头启动失败："), QStringLiteral("Camera start failed: "),
                       QString::fromStdString(applied.error.description));
            return;
        }
    }

    const bool outputAdded = backend_->prepareOutput(makeFrameSink(), makeStreamEndHandler(session));
    if (!outputAdded) {
        postStatus(QStringLiteral("无法添加视频输出。"), QStringLiteral("Cannot add video output."));
        return;
    }

    if (!backend_->isStreaming()) {
        // A stream that will not start is a failed start, not a connected camera.
        const CaptureResult started = backend_->startStreaming();
        if (!started.ok()) {
            postStatus(QStringLiteral("摄像头启动失败："), QStringLiteral("Camera start failed: "),
                       QString::fromStdString(started.error.description));
            return;
        }
    }
    streamingSession_ = session;
    postStatus(QStringLiteral("Camera 已连接"), QStringLiteral("Camera connected"));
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
        std::lock_guard lock(latestRawPixelBufferLock_);
        latestRawPixelBuffer_ = frame;
    }
    const I420ImagePtr decoded = handOffToRecorder(frame);
    producePreview(frame, decoded);
}

I420ImagePtr CameraController::handOffToRecorder(const CameraFramePtr &frame)
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    const RecordingPhase phase = recordingPhase_.load();
    if (phase != RecordingPhase::Armed && phase != RecordingPhase::Writing)
        return nullptr;
    // Only the frame queue adds, so the count cannot pass the capacity between the check and
    // the increment; the recorder only takes away.
    if (recorderInputFrames_.load() >= recorderInputCapacity)
        return nullptr; // the recorder's input is full: this frame is left out of the recording
    // Decoded here, once, and only for frames the recorder takes: the recorder encodes this
    // picture and the preview reuses it.
    RecordedFrame recorded{recordingDecoder_->decode(*frame), frame->timestampNs,
                           hasFullRangeColor(frame->pixelFormat)};
    if (!recorded.image)
        return nullptr; // a corrupt frame is dropped
    recorderInputFrames_.fetch_add(1);
    recordingQueue_.post([weak = weak_from_this(), recorded] {
        if (auto self = weak.lock())
            self->recordFrame(recorded);
    });
    return recorded.image;
}

void CameraController::producePreview(const CameraFramePtr &frame, const I420ImagePtr &decoded)
{
    TARNEL_ASSERT_THREAD(frameQueue_.isCurrentThread());
    const double now = clock_->nowMilliseconds();
    if (now - lastFrameMS_ < previewFrameIntervalMS)
        return;
    lastFrameMS_ = now;

    {
        std::lock_guard lock(previewUpdateLock_);
        if (previewMainUpdatePending_)
            return; // the UI has not taken the last image yet
        previewMainUpdatePending_ = true;
    }

    PreviewView view;
    {
        std::lock_guard lock(previewViewLock_);
        view = previewView_;
    }
    RegionPreviewImage preview =
        decoded ? regionRenderer_.render(*decoded, hasFullRangeColor(frame->pixelFormat), view)
                : regionRenderer_.render(*frame, view);
    if (preview.image.isNull()) {
        std::lock_guard lock(previewUpdateLock_);
        previewMainUpdatePending_ = false;
        return;
    }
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
        std::lock_guard lock(self->previewUpdateLock_);
        self->previewMainUpdatePending_ = false;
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
            self->producePreview(frame, nullptr);
    });
}

void CameraController::postStatus(const QString &zh, const QString &en, const QString &detail)
{
    const QString text = localized(zh, en) + detail;
    postToUiThread([weak = weak_from_this(), text] {
        auto self = weak.lock();
        if (self && self->delegateObject_ && self->delegate_)
            self->delegate_->cameraController(*self, text);
    });
}

void CameraController::postRecordingState(bool active, const std::optional<QString> &path)
{
    postToUiThread([weak = weak_from_this(), active, path] {
        auto self = weak.lock();
        if (self && self->delegateObject_ && self->delegate_)
            self->delegate_->cameraController(*self, active, path);
    });
}

CameraFramePtr CameraController::latestRawFrame()
{
    std::lock_guard lock(latestRawPixelBufferLock_);
    return latestRawPixelBuffer_;
}

QImage CameraController::latestRawCGImage()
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
                         !recordingQueue_.isCurrentThread());
    sessionQueue_.drain();
    frameQueue_.drain();
    recordingQueue_.drain();
}

CameraResolution CameraController::selectedResolutionForTesting()
{
    std::promise<CameraResolution> answer;
    auto result = answer.get_future();
    sessionQueue_.post([this, &answer] { answer.set_value(selectedResolution_); });
    return result.get();
}

} // namespace tarnel
