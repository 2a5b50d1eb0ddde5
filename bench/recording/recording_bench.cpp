// Recording bench. Prints, for the simulated microscope's MJPEG frames at 1280 x 720,
// 1920 x 1080 and 3840 x 2160, low-noise and sensor-noise (and at 3840 x 2160 a noise that
// makes frames of about 800 kB, the most a USB 2.0 camera can send at 30 fps), untransformed
// and with zoom 2 + mirror + rotation 90:
//   - frames our pipeline encodes per second (decode once to I420, libyuv view, x264),
//   - the ratio of our per-frame cost to a naive pipeline measured in the same run (full RGB
//     decode, the view in RGB, libswscale to yuv420p, the same encoder settings),
//   - with --live: while a camera delivers 30 fps through the real CameraController and it
//     records, the share of frames left out of the movie, the longest gap between recorded
//     frames, the preview rate, the cores in use and how long the stop takes to finish.
// A first table compares x264 presets and tunes on our pipeline at 1080p.
//
// Usage: tarnel_recording_bench [--quick] [--stages] [--live | --live-only] [--size WIDTH]
//                                [--noise low|usb|noisy] [--repeat N]
//   --stages     the CPU cost of each stage per frame instead of the throughput tables;
//   --live-only  the live table alone; --size and --noise keep only the rows of that frame
//                width and noise; --repeat runs each live row N times and prints the medians
//                (the machine may be shared: one run of a row says little).

#include "app/camera/camera_controller.h"
#include "app/camera/recording/ffmpeg_movie_writer.h"
#include "app/camera/recording/movie_view_transform.h"
#include "app/camera/recording/recording_frame_decoder.h"
#include "platform/simulated/simulated_camera_system.h"

#include "live_recording.h"
#include "stage_costs.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <libyuv/planar_functions.h>
#include <libyuv/rotate_argb.h>
#include <libyuv/scale_argb.h>
#include <turbojpeg.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace tarnel;
namespace fs = std::filesystem;

namespace
{

constexpr int lowNoise = 2;
constexpr int usbLimitNoise = 5; // about 800 kB per 3840 x 2160 frame: 24 MB/s at 30 fps
constexpr int sensorNoise = 40;
constexpr std::int64_t frameNs = 33'333'333;
const MovieViewOptions plainView{false, 0, 1.0};
const MovieViewOptions turnedView{true, 90, 2.0};

struct Scenario {
    int width;
    int height;
    int noise;
    bool transformed;
};

std::string scratchFolder()
{
    fs::path folder = fs::temp_directory_path() / "tarnel-recording-bench";
    fs::create_directories(folder);
    return folder.string();
}

std::vector<CameraFramePtr> cameraFrames(const Scenario &s, int count)
{
    std::vector<CameraFramePtr> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, s.width, s.height, s.noise, i));
    return frames;
}

std::unique_ptr<MovieWriter> openWriter(MovieSize size, const H264EncoderTuning &tuning,
                                        MovieFileSystem &files)
{
    MovieWriterSettings settings;
    settings.path = scratchFolder() + "/bench.mov";
    settings.size = size;
    settings.averageBitRate = movieAverageBitRate(size.width, size.height);
    MovieWriterOpenResult opened = openFfmpegMovieWriter(settings, files, tuning);
    if (!opened.writer) {
        std::fprintf(stderr, "writer: %s\n", opened.error.detail.c_str());
        std::exit(1);
    }
    return std::move(opened.writer);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our pipeline: one decode to I420, the view in I420, the picture handed to x264 as is.
double ourMillisecondsPerFrame(const Scenario &s, const std::vector<CameraFramePtr> &frames,
                               const H264EncoderTuning &tuning)
{
    auto files = makePosixMovieFileSystem();
    const MovieViewOptions view = s.transformed ? turnedView : plainView;
    MovieSize size = movieSizeForFrame(s.width, s.height, view.rotationDegrees);
    auto writer = openWriter(size, tuning, *files);
    RecordingFrameDecoder decoder;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        I420ImagePtr picture = decoder.decode(*frames[i]);
        if (!isUntransformed(view))
            picture = std::make_shared<I420Image>(transformForRecording(picture->view(), view, size));
        writer->append(picture, std::int64_t(i) * frameNs);
    }
    double ms = 1000 * secondsSince(start) / double(frames.size());
    writer->finish();
    return ms;
}

// The naive pipeline: full RGB decode, the view applied to RGB, libswscale to yuv420p.
double naiveMillisecondsPerFrame(const Scenario &s, const std::vector<CameraFramePtr> &frames,
                                 const H264EncoderTuning &tuning)
{
    auto files = makePosixMovieFileSystem();
    const MovieViewOptions view = s.transformed ? turnedView : plainView;
    MovieSize size = movieSizeForFrame(s.width, s.height, view.rotationDegrees);
    auto writer = openWriter(size, tuning, *files);
    tjhandle jpeg = tjInitDecompress();
    std::vector<std::uint8_t> rgb(std::size_t(s.width) * s.height * 4);
    std::vector<std::uint8_t> scaled(rgb.size()), turned(rgb.size());
    SwsContext *sws = sws_getContext(size.width, size.height, AV_PIX_FMT_BGRA, size.width, size.height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const CameraFrame &frame = *frames[i];
        tjDecompress2(jpeg, frame.data.data(), frame.data.size(), rgb.data(), s.width, s.width * 4, s.height,
                      TJPF_BGRA, 0);
        const std::uint8_t *bgra = rgb.data();
        if (s.transformed) {
            PixelRect crop = zoomCropRect(s.width, s.height, view.zoomFactor);
            libyuv::ARGBScale(rgb.data() + (crop.y * s.width + crop.x) * 4, s.width * 4, crop.width,
                              crop.height, scaled.data(), s.width * 4, s.width, s.height,
                              libyuv::kFilterBilinear);
            libyuv::ARGBMirror(scaled.data(), s.width * 4, rgb.data(), s.width * 4, s.width, s.height);
            libyuv::ARGBRotate(rgb.data(), s.width * 4, turned.data(), s.height * 4, s.width, s.height,
                               libyuv::kRotate270);
            bgra = turned.data();
        }
        auto picture = std::make_shared<I420Image>(size.width, size.height);
        const std::uint8_t *src[1] = {bgra};
        int srcStride[1] = {size.width * 4};
        std::uint8_t *dst[3] = {picture->y(), picture->u(), picture->v()};
        int dstStride[3] = {picture->strideY(), picture->strideUV(), picture->strideUV()};
        sws_scale(sws, src, srcStride, 0, size.height, dst, dstStride);
        writer->append(picture, std::int64_t(i) * frameNs);
    }
    double ms = 1000 * secondsSince(start) / double(frames.size());
    writer->finish();
    sws_freeContext(sws);
    tjDestroy(jpeg);
    return ms;
}

const char *noiseName(int noise)
{
    return noise == lowNoise ? "low-noise" : noise == usbLimitNoise ? "800kB" : "noisy";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bench::LiveFigures medianFigures(const std::vector<bench::LiveFigures> &runs)
{
    auto of = [&](double bench::LiveFigures::*field) {
        std::vector<double> values;
        for (const bench::LiveFigures &f : runs)
            values.push_back(f.*field);
        return median(values);
    };
    return {of(&bench::LiveFigures::leftOutShare), of(&bench::LiveFigures::longestGapFrames),
            of(&bench::LiveFigures::previewsPerSecond), of(&bench::LiveFigures::coresBusy),
            of(&bench::LiveFigures::finishSeconds)};
}

void runOfflineTables(int count)
{
    std::printf("x264 preset/tune on our pipeline, 1920 x 1080, untransformed (ms per frame, fps)\n");
    H264EncoderTuning tunings[] = {{"ultrafast", "zerolatency", "8x8dct=1", 0},
                                   {"superfast", "zerolatency", "", 0},
                                   {"veryfast", "zerolatency", "", 0},
                                   {"superfast", "", "", 0}};
    for (int noise : {lowNoise, sensorNoise}) {
        Scenario s{1920, 1080, noise, false};
        auto frames = cameraFrames(s, count);
        for (const H264EncoderTuning &t : tunings) {
            double ms = ourMillisecondsPerFrame(s, frames, t);
            double naive = naiveMillisecondsPerFrame(s, frames, t);
            std::printf("  %-9s %-10s %-12s %-9s ours %7.2f ms  %6.1f fps  ratio to naive %5.2f\n",
                        noiseName(noise), t.preset, *t.tune ? t.tune : "(none)", t.x264Params, ms, 1000 / ms,
                        ms / naive);
        }
    }

    std::printf("\nOur pipeline against the naive one (same run, same encoder settings)\n");
    std::printf("  %-11s %-9s %-11s %9s %9s %7s %7s\n", "size", "noise", "view", "ours ms", "naive ms",
                "ratio", "fps");
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}}) {
        for (int noise : {lowNoise, sensorNoise}) {
            for (bool transformed : {false, true}) {
                Scenario s{w, h, noise, transformed};
                auto frames = cameraFrames(s, w > 2000 ? count / 3 : count);
                // Alternate the two and keep each one's best run: the machine is shared.
                double naive = 1e9, ours = 1e9;
                for (int run = 0; run < 2; ++run) {
                    naive = std::min(naive, naiveMillisecondsPerFrame(s, frames, {}));
                    ours = std::min(ours, ourMillisecondsPerFrame(s, frames, {}));
                }
                std::printf("  %4d x %-4d %-9s %-11s %9.2f %9.2f %7.2f %7.1f\n", w, h, noiseName(noise),
                            transformed ? "zoom+m+r90" : "plain", ours, naive, ours / naive, 1000 / ours);
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool quick = arguments.contains("--quick");
    bool liveOnly = arguments.contains("--live-only");
    bool live = liveOnly || arguments.contains("--live");
    bool stages = arguments.contains("--stages");
    auto valueOf = [&](const char *option) {
        const int at = int(arguments.indexOf(option));
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
    };
    const int onlyWidth = valueOf("--size").toInt();
    const QString onlyNoise = valueOf("--noise");
    const int repeats = std::max(1, valueOf("--repeat").toInt());
    int count = quick ? 20 : 60;

    if (stages)
        bench::printStageCosts(scratchFolder(), count);
    else if (!liveOnly)
        runOfflineTables(count);

    if (live) {
        std::printf("\nLive at 30 fps through CameraController while recording\n");
        std::printf("  %-11s %-9s %-11s %9s %9s %9s %6s %9s\n", "size", "noise", "view", "left out",
                    "max gap", "preview/s", "cores", "finish s");
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}}) {
            if (onlyWidth && w != onlyWidth)
                continue;
            for (int noise : {lowNoise, usbLimitNoise, sensorNoise}) {
                if (noise == usbLimitNoise && w < 3840)
                    continue; // smaller frames of this noise stay far below the USB limit
                const char *noiseWord = noise == lowNoise ? "low" : noise == usbLimitNoise ? "usb" : "noisy";
                if (!onlyNoise.isEmpty() && onlyNoise != QLatin1String(noiseWord))
                    continue;
                for (bool transformed : {false, true}) {
                    std::vector<bench::LiveFigures> runs;
                    for (int run = 0; run < repeats; ++run)
                        runs.push_back(
                            bench::measureLive({w, h, noise, transformed}, quick ? 2 : 4, scratchFolder()));
                    const bench::LiveFigures f = medianFigures(runs);
                    std::printf("  %4d x %-4d %-9s %-11s %7.1f %% %9.1f %9.1f %6.2f %9.2f\n", w, h,
                                noiseName(noise), transformed ? "zoom+m+r90" : "plain", 100 * f.leftOutShare,
                                f.longestGapFrames, f.previewsPerSecond, f.coresBusy, f.finishSeconds);
                    std::fflush(stdout);
                }
            }
        }
    }
    fs::remove_all(scratchFolder());
    return 0;
}
