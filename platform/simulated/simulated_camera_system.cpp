/*
 * Runs simulated cameras that can be plugged and unplugged at run time. The system, its capture
 * backends and its device monitors all share one mutex-guarded Shared object. A backend opens a
 * camera by copying its config, builds a SimulatedStream in prepareOutput and registers it weakly
 * in Shared, so unplug can make live streams vanish and deliverFrame can drive the unpaced ones.
 * Monitors register weak sinks, and plug and unplug post connected or disconnected calls to them
 * on the application's thread. Control states are made per camera on first use and dropped on
 * unplug.
 */
#include "platform/simulated/simulated_camera_system.h"

#include "platform/simulated/simulated_stream.h"
#include "platform/simulated/test_pattern.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <map>

namespace tarnel
{

SimulatedCameraConfig defaultSimulatedMicroscope()
{
    SimulatedCameraConfig config;
    config.device.uniqueID = "0x141000001b3f2002";
    config.device.localizedName = "GENERAL - UVC";
    config.device.modelID = "UVC Camera VendorID_6975 ProductID_8194";
    config.device.deviceType = CameraDeviceType::External;
    // Largest first, so a backend with no chosen format streams 3840x2160.
    for (auto [w, h] : {std::pair{3840, 2160}, {1920, 1080}, {1280, 720}, {640, 480}})
        config.device.formats.push_back({PixelFormat::MJPEG, w, h, {{30, 30}}});
    return config;
}

namespace
{

// The monitor's side of the system: handlers called on the UI thread while `active`.
struct MonitorSink {
    DeviceMonitor::Handlers handlers;
    bool active = false; // UI thread only
};

} // namespace

struct SimulatedCameraSystem::Shared {
    mutable std::mutex mutex; // guards cameras, streams, monitors, controlStates
    std::vector<SimulatedCameraConfig> cameras;
    std::map<std::string, std::shared_ptr<SimulatedControlState>> controlStates;

    // Made on first use; null for a camera that is not plugged or has no image controls.
    std::shared_ptr<SimulatedControlState> controlState(const std::string &uniqueID)
    {
        std::lock_guard lock(mutex);
        // A camera counts only while it is in cameras with imageControls set; its state is then
        // kept in controlStates so every device and stream of that camera share it.
        const bool offered = std::any_of(cameras.begin(), cameras.end(), [&](const auto &config) {
            return config.device.uniqueID == uniqueID && config.imageControls;
        });
        if (!offered)
            return nullptr;
        // operator[] inserts a null entry, filled just below, the first time an id is seen.
        auto &state = controlStates[uniqueID];
        if (!state)
            state = std::make_shared<SimulatedControlState>();
        return state;
    }
    std::vector<std::weak_ptr<SimulatedStream>> streams;
    std::vector<std::weak_ptr<MonitorSink>> monitors;

    std::optional<SimulatedCameraConfig> camera(const std::string &uniqueID) const
    {
        std::lock_guard lock(mutex);
        for (const auto &config : cameras) {
            if (config.device.uniqueID == uniqueID)
                return config;
        }
        return std::nullopt;
    }

    std::vector<std::shared_ptr<SimulatedStream>> liveStreams()
    {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<SimulatedStream>> live;
        for (const auto &weak : streams) {
            if (auto stream = weak.lock())
                live.push_back(std::move(stream));
        }
        // Expired entries, left by destroyed streams, are pruned here rather than when a stream
        // ends.
        std::erase_if(streams, [](const auto &weak) { return weak.expired(); });
        return live;
    }

    void notifyMonitors(const CameraDevice &device, bool connected)
    {
        std::vector<std::weak_ptr<MonitorSink>> sinks;
        {
            std::lock_guard lock(mutex);
            // The sinks are copied so the handlers run without the mutex held.
            sinks = monitors;
        }
        auto *app = QCoreApplication::instance();
        // Without a QCoreApplication there is no thread to post to, so the event is dropped.
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [sinks, device, connected] {
                // Runs later on the application object's thread. A monitor stopped or destroyed
                // meanwhile is skipped, because active and the weak pointer are checked at that
                // time.
                for (const auto &weak : sinks) {
                    auto sink = weak.lock();
                    if (!sink || !sink->active)
                        continue;
                    const auto &handler = connected ? sink->handlers.connected : sink->handlers.disconnected;
                    if (handler)
                        handler(device);
                }
            },
            Qt::QueuedConnection);
    }
};

namespace
{

class SimulatedBackend final : public CaptureBackend
{
  public:
    explicit SimulatedBackend(std::shared_ptr<SimulatedCameraSystem::Shared> shared)
        : shared_(std::move(shared))
    {
    }
    // Destroying the backend stops and drops its stream.
    ~SimulatedBackend() override { closeDevice(); }

    std::vector<CameraDevice> discoverDevices() override
    {
        std::lock_guard lock(shared_->mutex);
        std::vector<CameraDevice> devices;
        for (const auto &config : shared_->cameras)
            devices.push_back(config.device);
        return devices;
    }

    void closeDevice() override
    {
        if (stream_)
            stream_->stop();
        stream_.reset();
        open_.reset();
        format_.reset();
    }

    OpenResult openDevice(const CameraDevice &device) override
    {
        // Opening always closes the current device first, stopping its stream.
        closeDevice();
        // A copy of the config, so a later plug() that replaces this camera does not change the
        // open one.
        open_ = shared_->camera(device.uniqueID);
        if (!open_)
            return {OpenOutcome::Failed, {ENODEV, "No such device"}};
        return {OpenOutcome::Opened, {}};
    }

    CaptureResult setFormat(const CameraFormat &format, std::optional<double> frameRate) override
    {
        // Fails if the camera was unplugged after it was opened.
        if (!open_ || !shared_->camera(open_->device.uniqueID))
            return CaptureResult::failure(ENODEV, "No such device");
        format_ = format;
        // Without an explicit rate the first range's maximum is used, and 30 when the format has
        // no range.
        frameRate_ = frameRate.value_or(
            format.frameRateRanges.empty() ? 30.0 : format.frameRateRanges.front().maxFrameRate);
        return CaptureResult::success();
    }

    bool prepareOutput(FrameSink sink, StreamEndHandler ended = {}) override
    {
        if (!open_)
            return false;
        if (stream_)
            stream_->stop();
        // When setFormat() was not called, falls back to the camera's first format, or to 640x480
        // MJPEG for a camera listing none.
        const CameraFormat format = format_.value_or(
            open_->device.formats.empty() ? CameraFormat{PixelFormat::MJPEG, 640, 480, {{30, 30}}}
                                          : open_->device.formats.front());
        // The control state passed last is null for a camera without image controls.
        stream_ = std::make_shared<SimulatedStream>(
            open_->device.uniqueID, format, frameRate_, open_->noise, open_->picture, open_->paced,
            std::move(sink), std::move(ended), shared_->controlState(open_->device.uniqueID));
        std::lock_guard lock(shared_->mutex);
        // Registered weakly, so unplug() and deliverFrame() reach it while the backend owns it.
        shared_->streams.push_back(stream_);
        return true;
    }

    CaptureResult startStreaming() override
    {
        // EINVAL until prepareOutput() has made a stream; ENODEV once the camera is unplugged.
        if (!stream_)
            return CaptureResult::failure(EINVAL, "Invalid argument");
        if (!shared_->camera(stream_->uniqueID()))
            return CaptureResult::failure(ENODEV, "No such device");
        stream_->start();
        return CaptureResult::success();
    }

    void stopStreaming() override
    {
        if (stream_)
            stream_->stop();
    }

    bool isStreaming() const override { return stream_ && stream_->isRunning(); }

    std::unique_ptr<CameraControlDevice> openControls(const CameraDevice &device) override
    {
        return makeSimulatedControlDevice(shared_->controlState(device.uniqueID));
    }

  private:
    const std::shared_ptr<SimulatedCameraSystem::Shared> shared_;
    // Session queue only.
    std::optional<SimulatedCameraConfig> open_;
    std::optional<CameraFormat> format_;
    double frameRate_ = 30;
    std::shared_ptr<SimulatedStream> stream_;
};

class SimulatedMonitor final : public DeviceMonitor
{
  public:
    explicit SimulatedMonitor(std::shared_ptr<SimulatedCameraSystem::Shared> shared)
        : shared_(std::move(shared)), sink_(std::make_shared<MonitorSink>())
    {
        std::lock_guard lock(shared_->mutex);
        // The sink is listed from construction, but its handlers run only between start() and
        // stop().
        shared_->monitors.push_back(sink_);
    }
    ~SimulatedMonitor() override { stop(); }

    bool start(Handlers handlers) override
    {
        sink_->handlers = std::move(handlers);
        sink_->active = true;
        return true;
    }
    void stop() override { sink_->active = false; }

  private:
    const std::shared_ptr<SimulatedCameraSystem::Shared> shared_;
    const std::shared_ptr<MonitorSink> sink_;
};

} // namespace

std::shared_ptr<SimulatedCameraSystem>
SimulatedCameraSystem::create(std::vector<SimulatedCameraConfig> cameras)
{
    return std::make_shared<SimulatedCameraSystem>(std::move(cameras));
}

SimulatedCameraSystem::SimulatedCameraSystem(std::vector<SimulatedCameraConfig> cameras)
    : shared_(std::make_shared<Shared>())
{
    shared_->cameras = std::move(cameras);
}

SimulatedCameraSystem::~SimulatedCameraSystem() = default;

std::unique_ptr<CaptureBackend> SimulatedCameraSystem::createBackend()
{
    return std::make_unique<SimulatedBackend>(shared_);
}

std::unique_ptr<DeviceMonitor> SimulatedCameraSystem::createMonitor()
{
    return std::make_unique<SimulatedMonitor>(shared_);
}

void SimulatedCameraSystem::plug(SimulatedCameraConfig camera)
{
    {
        std::lock_guard lock(shared_->mutex);
        // Plugging an id already present replaces its config and moves it to the end of the list;
        // its control state is kept.
        std::erase_if(shared_->cameras,
                      [&](const auto &config) { return config.device.uniqueID == camera.device.uniqueID; });
        shared_->cameras.push_back(camera);
    }
    // Monitors get connected for a replacement too.
    shared_->notifyMonitors(camera.device, true);
}

void SimulatedCameraSystem::unplug(const std::string &uniqueID)
{
    std::optional<CameraDevice> removed;
    {
        std::lock_guard lock(shared_->mutex);
        auto found = std::find_if(shared_->cameras.begin(), shared_->cameras.end(),
                                  [&](const auto &config) { return config.device.uniqueID == uniqueID; });
        // An unknown id does nothing and notifies no one.
        if (found == shared_->cameras.end())
            return;
        removed = found->device;
        shared_->cameras.erase(found);
        // Dropping the control state means a camera plugged again starts from default values;
        // devices still open keep the old state through their own pointer.
        shared_->controlStates.erase(uniqueID);
    }
    // Streams of the removed camera are told to vanish outside the mutex, after the camera is
    // gone, so their backends' later setFormat() and startStreaming() see ENODEV.
    for (const auto &stream : shared_->liveStreams()) {
        if (stream->uniqueID() == uniqueID)
            stream->vanish();
    }
    shared_->notifyMonitors(*removed, false);
}

std::vector<CameraDevice> SimulatedCameraSystem::devices() const
{
    std::lock_guard lock(shared_->mutex);
    std::vector<CameraDevice> devices;
    for (const auto &config : shared_->cameras)
        devices.push_back(config.device);
    return devices;
}

std::unique_ptr<CameraControlDevice> SimulatedCameraSystem::openControls(const std::string &uniqueID)
{
    return makeSimulatedControlDevice(shared_->controlState(uniqueID));
}

std::shared_ptr<SimulatedControlState> SimulatedCameraSystem::controlState(const std::string &uniqueID)
{
    return shared_->controlState(uniqueID);
}

int SimulatedCameraSystem::deliverFrame(std::int64_t timestampNs)
{
    int delivered = 0;
    for (const auto &stream : shared_->liveStreams()) {
        // Only unpaced streams are driven from here; the count is of streams whose deliverOne()
        // returned true.
        if (!stream->isPaced() && stream->deliverOne(timestampNs))
            ++delivered;
    }
    return delivered;
}

CameraFramePtr SimulatedCameraSystem::makeFrame(PixelFormat format, int width, int height, int noise,
                                                std::uint64_t index)
{
    // Forwards to encodeTestPattern, passing index before noise.
    return encodeTestPattern(format, width, height, index, noise);
}

} // namespace tarnel
