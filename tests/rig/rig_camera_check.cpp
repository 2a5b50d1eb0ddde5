// A small command-line driver of the shipping camera code for the real-kernel rig: it lists the
// cameras through the V4L2 backend, captures frames from one of them, and prints what the udev
// hotplug monitor reports. The guest scripts in this folder run it inside the VM and judge its
// lines; it makes no judgement about the device's identity itself.
//
//   tarnel_rig_camera_check list
//   tarnel_rig_camera_check capture DEVICE MJPEG|YUYV WxH FRAMES [--timeout S] [--until-gone]
//   tarnel_rig_camera_check monitor SECONDS
//
// DEVICE is a /dev/video path or a uniqueID. Output lines start with a kind word (CAMERA,
// FORMAT, FRAME, CAPTURE, MONITOR, HOTPLUG, ERROR); the exit status is 0 when the command did
// what was asked (capture: FRAMES good frames, or with --until-gone: a quiet end after the
// device left), 1 otherwise, 2 for a usage error.
//
// Threads: main thread, plus the backend's capture thread, which only calls the frame sink.

#include "platform/udev/udev_device_monitor.h"
#include "platform/v4l2/v4l2_capture_backend.h"

#include <QCoreApplication>
#include <QTimer>

#include <turbojpeg.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace tarnel;
using Clock = std::chrono::steady_clock;

const char *formatName(PixelFormat format)
{
    switch (format) {
    case PixelFormat::MJPEG: return "MJPEG";
    case PixelFormat::YUYV: return "YUYV";
    case PixelFormat::NV12: return "NV12";
    case PixelFormat::I420: return "I420";
    }
    return "?";
}

std::string rates(const CameraFormat &format)
{
    std::string text;
    for (const FrameRateRange &range : format.frameRateRanges) {
        char piece[64];
        std::snprintf(piece, sizeof piece, "%s%g-%g", text.empty() ? "" : ",", range.minFrameRate, range.maxFrameRate);
        text += piece;
    }
    return text.empty() ? "none" : text;
}

void printDevice(const char *kind, const CameraDevice &device)
{
    std::printf("%s path=%s uniqueID=%s type=%s modelID=\"%s\" name=\"%s\"\n", kind, device.devicePath.c_str(),
                device.uniqueID.c_str(), device.deviceType == CameraDeviceType::External ? "external" : "builtin",
                device.modelID.c_str(), device.localizedName.c_str());
}

int listCameras()
{
    const std::vector<CameraDevice> devices = makeV4l2CaptureBackend()->discoverDevices();
    for (const CameraDevice &device : devices) {
        printDevice("CAMERA", device);
        for (const CameraFormat &format : device.formats)
            std::printf("FORMAT %s %s %dx%d fps=%s\n", device.devicePath.c_str(), formatName(format.pixelFormat),
                        format.width, format.height, rates(format).c_str());
    }
    std::printf("CAMERAS %zu\n", devices.size());
    return 0;
}

// What the capture thread found, read by the main thread under the lock.
struct CaptureTally {
    std::mutex lock;
    std::condition_variable changed;
    int good = 0;
    int bad = 0;
    std::string firstProblem;
    std::uint64_t lastSequence = 0;
    std::int64_t firstTimestampNs = 0;
    std::int64_t lastTimestampNs = 0;
    int backwardsTimestamps = 0;
};

// Empty when the frame is whole: an MJPEG frame must decode completely at the asked size, a
// YUYV frame must fill its rows.
std::string frameProblem(const CameraFrame &frame, const CameraFormat &asked, tjhandle decoder)
{
    if (frame.pixelFormat != asked.pixelFormat || frame.width != asked.width || frame.height != asked.height)
        return "frame is " + std::string(formatName(frame.pixelFormat)) + " " + std::to_string(frame.width) + "x" +
               std::to_string(frame.height);
    if (frame.pixelFormat == PixelFormat::YUYV) {
        if (frame.bytesPerLine < frame.width * 2 ||
            frame.data.size() < std::size_t(frame.bytesPerLine) * std::size_t(frame.height))
            return "short YUYV frame of " + std::to_string(frame.data.size()) + " bytes";
        return {};
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder, frame.data.data(), frame.data.size(), &width, &height, &subsampling,
                            &colorspace) != 0)
        return std::string("JPEG header: ") + tjGetErrorStr2(decoder);
    if (width != asked.width || height != asked.height)
        return "JPEG is " + std::to_string(width) + "x" + std::to_string(height);
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 3);
    if (tjDecompress2(decoder, frame.data.data(), frame.data.size(), pixels.data(), width, 0, height, TJPF_RGB, 0) != 0)
        return std::string("JPEG decode: ") + tjGetErrorStr2(decoder);
    return {};
}

std::optional<CameraDevice> findDevice(const std::string &wanted)
{
    for (CameraDevice &device : makeV4l2CaptureBackend()->discoverDevices()) {
        if (device.devicePath == wanted || device.uniqueID == wanted)
            return device;
    }
    return std::nullopt;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

int capture(const std::string &wanted, const std::string &formatText, const std::string &sizeText, int frames,
            int timeoutSeconds, bool untilGone)
{
    CameraFormat asked;
    if (formatText == "MJPEG")
        asked.pixelFormat = PixelFormat::MJPEG;
    else if (formatText == "YUYV")
        asked.pixelFormat = PixelFormat::YUYV;
    else
        return 2;
    if (std::sscanf(sizeText.c_str(), "%dx%d", &asked.width, &asked.height) != 2 || frames < 1)
        return 2;

    const std::optional<CameraDevice> device = findDevice(wanted);
    if (!device) {
        std::printf("ERROR no camera %s\n", wanted.c_str());
        return 1;
    }
    std::unique_ptr<CaptureBackend> backend = makeV4l2CaptureBackend();
    const OpenResult opened = backend->openDevice(*device);
    if (opened.outcome != OpenOutcome::Opened) {
        std::printf("ERROR open %s: %s\n", device->devicePath.c_str(), opened.error.description.c_str());
        return 1;
    }
    if (const CaptureResult set = backend->setFormat(asked, 30.0); !set.ok()) {
        std::printf("ERROR format: %s\n", set.error.description.c_str());
        return 1;
    }

    CaptureTally tally;
    tjhandle decoder = tjInitDecompress();
    const bool prepared = backend->prepareOutput([&](CameraFramePtr frame) {
        const std::string problem = frameProblem(*frame, asked, decoder);
        std::lock_guard guard(tally.lock);
        if (problem.empty())
            ++tally.good;
        else if (++tally.bad == 1)
            tally.firstProblem = problem;
        if (tally.good + tally.bad == 1)
            tally.firstTimestampNs = frame->timestampNs;
        else if (frame->timestampNs < tally.lastTimestampNs)
            ++tally.backwardsTimestamps;
        tally.lastTimestampNs = frame->timestampNs;
        tally.lastSequence = frame->sequence;
        tally.changed.notify_all();
    });
    if (!prepared) {
        std::printf("ERROR buffers refused\n");
        tjDestroy(decoder);
        return 1;
    }
    const auto started = Clock::now();
    if (const CaptureResult start = backend->startStreaming(); !start.ok()) {
        std::printf("ERROR stream start: %s\n", start.error.description.c_str());
        tjDestroy(decoder);
        return 1;
    }
    std::printf("CAPTURE streaming %s %s %dx%d\n", device->devicePath.c_str(), formatText.c_str(), asked.width,
                asked.height);
    std::fflush(stdout);

    // Wait for the frames, or (--until-gone) for the stream to end on its own after the device
    // left. The stream's end is only visible through isStreaming(), so it is looked at twice a
    // second; the CPU time used meanwhile shows whether a vanished device left a busy loop.
    const auto deadline = started + std::chrono::seconds(timeoutSeconds);
    bool ended = false;
    int reportedGood = 0;
    double cpuAtEnd = 0;
    for (;;) {
        std::unique_lock guard(tally.lock);
        tally.changed.wait_for(guard, std::chrono::milliseconds(500));
        const int good = tally.good;
        guard.unlock();
        if (good != reportedGood && (good == 1 || good % 10 == 0)) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            std::printf("FRAME good=%d after=%.0fms\n", good, ms);
            std::fflush(stdout);
            reportedGood = good;
        }
        if (!untilGone && good >= frames)
            break;
        if (untilGone && !backend->isStreaming()) {
            ended = true;
            cpuAtEnd = processCpuMs();
            break;
        }
        if (Clock::now() >= deadline)
            break;
    }
    double idleCpuMs = -1;
    if (ended) {
        // After a quiet end nothing of ours should be running.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        idleCpuMs = processCpuMs() - cpuAtEnd;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const bool stillStreaming = backend->isStreaming();
    const auto stopBegin = Clock::now();
    backend->stopStreaming();
    backend->closeDevice();
    const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopBegin).count();
    tjDestroy(decoder);

    std::lock_guard guard(tally.lock);
    const double spanS = double(tally.lastTimestampNs - tally.firstTimestampNs) / 1e9;
    std::printf("CAPTURE done good=%d bad=%d streaming=%d ended=%d seconds=%.1f fps=%.1f backwards_timestamps=%d "
                "stop_ms=%.0f idle_cpu_ms=%.0f%s%s\n",
                tally.good, tally.bad, stillStreaming ? 1 : 0, ended ? 1 : 0, seconds,
                tally.good > 1 && spanS > 0 ? (tally.good - 1) / spanS : 0.0, tally.backwardsTimestamps, stopMs,
                idleCpuMs, tally.bad ? " first_problem=" : "", tally.firstProblem.c_str());
    if (untilGone)
        return ended && tally.bad == 0 ? 0 : 1;
    return tally.good >= frames && tally.bad == 0 ? 0 : 1;
}

int monitor(int seconds, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<DeviceMonitor> devices = makeUdevDeviceMonitor();
    DeviceMonitor::Handlers handlers;
    handlers.connected = [](const CameraDevice &device) {
        printDevice("HOTPLUG add", device);
        std::fflush(stdout);
    };
    handlers.disconnected = [](const CameraDevice &device) {
        printDevice("HOTPLUG remove", device);
        std::fflush(stdout);
    };
    if (!devices->start(std::move(handlers))) {
        std::printf("ERROR monitor did not start\n");
        return 1;
    }
    std::printf("MONITOR started\n");
    std::fflush(stdout);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    devices->stop();
    std::printf("MONITOR stopped\n");
    return 0;
}

int usage(const char *program)
{
    std::fprintf(stderr,
                 "usage: %s list\n"
                 "       %s capture DEVICE MJPEG|YUYV WxH FRAMES [--timeout S] [--until-gone]\n"
                 "       %s monitor SECONDS\n",
                 program, program, program);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2)
        return listCameras();
    if (command == "capture" && argc >= 6) {
        int timeout = 60;
        bool untilGone = false;
        for (int i = 6; i < argc; ++i) {
            if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
                timeout = std::atoi(argv[++i]);
            else if (std::strcmp(argv[i], "--until-gone") == 0)
                untilGone = true;
            else
                return usage(argv[0]);
        }
        const int result = capture(argv[2], argv[3], argv[4], std::atoi(argv[5]), timeout, untilGone);
        return result == 2 ? usage(argv[0]) : result;
    }
    if (command == "monitor" && argc == 3)
        return monitor(std::atoi(argv[2]), argc, argv);
    return usage(argv[0]);
}
