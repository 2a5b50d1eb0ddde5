/*
 * Runs one live scenario: a paced simulated camera through CameraController, a warm-up, then
 * recording for the given seconds while counting previews and process CPU time. It then stops the
 * recording and waits for the delegate to report it ended. Finally it reads the movie's packet
 * timestamps to derive the left-out share and the longest gap. The order matters: the preview
 * counter is reset only after recording starts, and the file is read only after the controller has
 * stopped and finished its pending work.
 */
#include "live_recording.h"

#include "app/camera/camera_controller.h"
#include "platform/simulated/simulated_camera_system.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace tarnel::bench
{
namespace
{

// Turns timestamp spans into frame counts; it matches the 30 fps requested in start.
constexpr double cameraFrameRate = 30;

// Counts preview images and tracks whether a recording is in progress; measureLive reads both
// between runs of the event loop.
class CountingDelegate : public QObject, public CameraControllerDelegate
{
  public:
    int previews = 0;
    bool recording = false;
    void previewImageArrived(CameraController &, const RegionPreviewImage &) override { ++previews; }
    void recordingStarted(CameraController &, const QString &) override { recording = true; }
    void recordingEnded(CameraController &, const RecordingResult &) override { recording = false; }
};

// With `perf record -D -1 --control fifo:CTL` and TARNEL_PERF_CONTROL=CTL, the profile covers
// the recording windows only, not the simulated camera's warm-up.
void tellPerf(const char *command)
{
    // Does nothing unless the variable is set, and nothing if the path cannot be opened.
    if (const char *fifo = std::getenv("TARNEL_PERF_CONTROL")) {
        if (FILE *control = std::fopen(fifo, "w")) {
            std::fprintf(control, "%s\n", command);
            std::fclose(control);
        }
    }
}

// Runs the Qt event loop so that queued delegate calls are delivered; it blocks for the given
// time.
void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// User plus system time of the whole process, all threads together.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The presentation times of every picture in the movie, in seconds, sorted.
std::vector<double> moviePictureTimes(const std::string &path)
{
    std::vector<double> times;
    AVFormatContext *format = nullptr;
    // An unopenable file gives an empty list, which measureLive reports as everything left out.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return times;
    AVPacket *packet = av_packet_alloc();
    // Every packet read is converted with stream 0's time base.
    const double timeBase = av_q2d(format->streams[0]->time_base);
    while (av_read_frame(format, packet) >= 0) {
        times.push_back(double(packet->pts) * timeBase);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

LiveFigures measureLive(const LiveScenario &s, int seconds, const std::string &folder)
{
    SimulatedCameraConfig camera = defaultSimulatedMicroscope();
    camera.noise = s.noise;
    auto system = SimulatedCameraSystem::create({camera});
    auto controller = CameraController::create(system->createBackend());
    CountingDelegate delegate;
    controller->setDelegate(&delegate);
    if (s.transformed)
        controller->updateMovieOutputViewOptions(true, 90, 2.0);
    controller->start(camera.device.uniqueID, CameraResolution{s.width, s.height, 30});
    // The simulated camera encodes its second of frames once, on its first pass; only after
    // that does it deliver at its rate. Thirty-five previews mean the pass is over.
    QElapsedTimer warmUp;
    warmUp.start();
    // The wait is capped at 120 s even if the previews never reach 35.
    while (delegate.previews < 35 && warmUp.elapsed() < 120000)
        runEventLoopFor(50);
    runEventLoopFor(500);
    const std::string path = folder + "/live.mov";
    controller->startRecording(QString::fromStdString(path));
    delegate.previews = 0;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    tellPerf("enable");
    runEventLoopFor(seconds * 1000);
    tellPerf("disable");
    LiveFigures figures;
    figures.previewsPerSecond = delegate.previews / (double(wall.elapsed()) / 1000);
    figures.coresBusy = (cpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000);

    QElapsedTimer finishing;
    finishing.start();
    controller->stopRecording();
    // Waits at most 30 s for recordingEnded; if it never comes, finishSeconds shows about 30.
    while (delegate.recording && finishing.elapsed() < 30000)
        runEventLoopFor(10);
    figures.finishSeconds = double(finishing.elapsed()) / 1000;
    controller->stop();
    controller->finishPendingWork();

    const std::vector<double> times = moviePictureTimes(path);
    if (times.size() < 2) {
        figures.leftOutShare = 1;
        return figures;
    }
    const double span = times.back() - times.front();
    // For example, a span of 3.9667 s gives 119 intervals plus 0.5, truncating to 119, plus 1: 120
    // frames arrived. With 114 pictures the left-out share is 0.05.
    const int arrived = int(span * cameraFrameRate + 0.5) + 1;
    figures.leftOutShare = std::max(0.0, 1.0 - double(times.size()) / arrived);
    for (std::size_t i = 1; i < times.size(); ++i)
        figures.longestGapFrames =
            std::max(figures.longestGapFrames, (times[i] - times[i - 1]) * cameraFrameRate);
    return figures;
}

} // namespace tarnel::bench
