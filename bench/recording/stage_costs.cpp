/*
 * Measures the CPU cost per frame of each stage of the recording path, one stage at a time, on
 * simulated MJPEG frames at three sizes and several noise levels. For each size and noise it
 * builds the frames, runs the preview render, the full decode, the preview from the decoded
 * picture and the view transform over all of them, then opens an FFmpeg writer and encodes them.
 * The full decode must run before the three stages after it, because they read the pictures it
 * stores in `decoded`. Each stage is timed with thread CPU time, encoding with process CPU time,
 * and one table row is printed per size and noise.
 */
#include "stage_costs.h"

#include "app/camera/camera_controller.h"
#include "app/camera/preview_renderer.h"
#include "app/camera/recording/ffmpeg_movie_writer.h"
#include "app/camera/recording/movie_view_transform.h"
#include "app/camera/recording/recording_frame_decoder.h"
#include "platform/simulated/simulated_camera_system.h"

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace tarnel::bench
{
namespace
{

// CPU time used so far by the calling thread alone, in ms: tv_sec 2 and tv_nsec 500'000'000 give
// 2500.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// User plus system CPU time of the whole process, in ms, so work done on any thread the writer
// starts is counted too, unlike threadCpuMs.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU milliseconds per call of `stage` over every frame, on this thread.
template <typename Stage> double perFrame(int frames, Stage stage)
{
    // An average, not a median: the whole loop's CPU time divided by the call count, so 30 frames
    // taking 60 ms in all give 2.
    const double start = threadCpuMs();
    for (int i = 0; i < frames; ++i)
        stage(i);
    return (threadCpuMs() - start) / frames;
}

} // namespace

void printStageCosts(const std::string &folder, int count)
{
    std::printf("\nCPU time per frame of each stage (ms of one core; thread CPU time, so load from other\n"
                "programs barely moves it). Encoding runs x264 single-threaded here: open+1st is opening\n"
                "the encoder with its first frame (a key frame), encode each frame after it.\n");
    std::printf("  %-11s %-6s %9s %9s %9s %9s %9s %9s %9s\n", "size", "noise", "jpeg kB", "preview",
                "full dec", "prev<-dec", "view", "open+1st", "encode");
    auto files = makePosixMovieFileSystem();
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}}) {
        for (int noise : {2, 5, 40}) {
            // Skipping noise 5 below 4K leaves seven rows: 720p and 1080p at noise 2 and 40, and
            // 4K at 2, 5 and 40.
            if (noise == 5 && w < 3840)
                continue; // the frames of about 800 kB: only the 4K row is of interest
            // The 4K rows use a third of the frames, by integer division: a count of 90 gives 30,
            // and 100 gives 33.
            const int n = w > 2000 ? count / 3 : count;
            std::vector<CameraFramePtr> frames;
            double bytes = 0;
            for (int i = 0; i < n; ++i) {
                frames.push_back(SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, w, h, noise, i));
                // The sum of the compressed frame sizes, printed later as the average kB per
                // frame.
                bytes += double(frames.back()->data.size());
            }
            const PreviewSize size = previewSizeForFrame(w, h);
            PreviewRenderer preview;
            RecordingFrameDecoder decoder;
            I420PreviewRenderer fromDecoded;
            // Filled by the full-decode stage and read by every later stage, including the
            // encoder, so that stage has to run first.
            std::vector<I420ImagePtr> decoded(frames.size());
            const double previewMs =
                perFrame(n, [&](int i) { preview.render(*frames[i], size.width, size.height); });
            const double decodeMs = perFrame(n, [&](int i) { decoded[i] = decoder.decode(*frames[i]); });
            const double fromDecodedMs =
                perFrame(n, [&](int i) { fromDecoded.render(*decoded[i], true, size.width, size.height); });
            const MovieViewOptions turned{true, 90, 2.0};
            const MovieSize turnedSize = movieSizeForFrame(w, h, 90);
            const double viewMs =
                perFrame(n, [&](int i) { transformForRecording(decoded[i]->view(), turned, turnedSize); });

            MovieWriterSettings settings;
            settings.path = folder + "/stages.mov";
            // The encoder gets the decoded pictures without any view applied, so the movie size is
            // the one for rotation 0, not turnedSize.
            settings.size = movieSizeForFrame(w, h, 0);
            settings.averageBitRate = movieAverageBitRate(w, h);
            H264EncoderTuning oneThread;
            oneThread.threads = 1;
            // The encoder is opened on the first recorded frame, which is also a key frame:
            // what that costs is shown apart from the frames after it.
            double firstFrameMs = 0;
            double encodeMs = 0;
            // Taken before the writer is opened, so firstFrameMs covers opening the encoder plus
            // the first append.
            const double openStart = processCpuMs();
            MovieWriterOpenResult opened = openFfmpegMovieWriter(settings, *files, oneThread);
            // If the writer fails to open, or there is only one frame, both encoding columns stay
            // 0 and print as 0.00; n > 1 also keeps the n - 1 divisor from being zero.
            if (opened.writer && n > 1) {
                opened.writer->append(decoded[0], 0);
                firstFrameMs = processCpuMs() - openStart;
                const double start = processCpuMs();
                for (int i = 1; i < n; ++i)
                    opened.writer->append(decoded[i], std::int64_t(i) * 33'333'333);
                encodeMs = (processCpuMs() - start) / (n - 1);
                // Called after the timed loop ends, so whatever finish costs is not in encodeMs.
                opened.writer->finish();
            }
            // The middle label follows the noise value: 40 prints "noisy", 5 prints "800kB" and 2
            // prints "low".
            std::printf("  %4d x %-4d %-6s %9.0f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f\n", w, h,
                        noise > 10  ? "noisy"
                        : noise > 2 ? "800kB"
                                    : "low",
                        bytes / n / 1000, previewMs, decodeMs, fromDecodedMs, viewMs, firstFrameMs, encodeMs);
            // Each row is flushed as soon as it is measured, so it appears before the next, slower
            // size finishes, even when stdout goes to a pipe.
            std::fflush(stdout);
        }
    }
}

} // namespace tarnel::bench
