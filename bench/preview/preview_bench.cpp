// What one preview image costs, per frame, measured against references on the same frames in
// the same run:
//   peer  – the usual pipeline: full-size decode to 32-bit, then a libswscale bilinear
//           downscale to the preview size (the baseline of every ratio);
//   ours  – PreviewRenderer::render: TurboJPEG DCT-scaled decode to the preview size, libyuv
//           only when the factor misses, the QImage the UI receives;
//   bare  – the TurboJPEG decode alone at the factor ours uses, into a reused buffer;
//   floor – the decode at 1/8, which still has to entropy-decode every bit.
// The corpus is the simulated microscope at 1280 × 720, 1920 × 1080 and 3840 × 2160, clean
// and with sensor noise (noise makes entropy decoding dominate). Prints a ratio table at the
// end: ours/peer (goal ≤ 0.45) and (ours − bare)/bare (goal < 10 %). The zoom-region preview
// has its own rows and table (region_rows.h). On a shared machine run with repetitions
// (--benchmark_repetitions=5): the tables then use the medians.

#include "app/camera/camera_controller.h"
#include "app/camera/jpeg_frame_decoder.h"
#include "app/camera/preview_renderer.h"
#include "platform/simulated/simulated_camera_system.h"
#include "region_rows.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <turbojpeg.h>
extern "C" {
#include <libswscale/swscale.h>
}

namespace tarnel
{
namespace
{

struct CorpusEntry {
    std::string name;
    CameraFramePtr frame;
    PreviewSize preview;
};

const std::vector<CorpusEntry> &corpus()
{
    static const std::vector<CorpusEntry> entries = [] {
        std::vector<CorpusEntry> list;
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}}) {
            for (auto [label, noise] : {std::pair{"clean", 2}, {"noisy", 24}}) {
                CorpusEntry entry;
                entry.name = std::to_string(w) + "x" + std::to_string(h) + "/" + label;
                entry.frame = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, w, h, noise, 7);
                entry.preview = previewSizeForFrame(w, h);
                list.push_back(std::move(entry));
            }
        }
        return list;
    }();
    return entries;
}

void reportFrameSize(benchmark::State &state, const CorpusEntry &entry)
{
    state.counters["jpeg_kB"] = double(entry.frame->data.size()) / 1000.0;
}

void peer(benchmark::State &state, const CorpusEntry &entry)
{
    const CameraFrame &frame = *entry.frame;
    tjhandle handle = tjInitDecompress();
    std::vector<std::uint8_t> full(std::size_t(frame.width) * frame.height * 4);
    SwsContext *scaler =
        sws_getContext(frame.width, frame.height, AV_PIX_FMT_BGRA, entry.preview.width, entry.preview.height,
                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        tjDecompress2(handle, frame.data.data(), frame.data.size(), full.data(), frame.width, frame.width * 4,
                      frame.height, TJPF_BGRX, 0);
        QImage image(entry.preview.width, entry.preview.height, QImage::Format_RGB32);
        const std::uint8_t *source[1] = {full.data()};
        const int sourceStride[1] = {frame.width * 4};
        std::uint8_t *target[1] = {image.bits()};
        const int targetStride[1] = {int(image.bytesPerLine())};
        sws_scale(scaler, source, sourceStride, 0, frame.height, target, targetStride);
        benchmark::DoNotOptimize(image.constBits());
    }
    sws_freeContext(scaler);
    tjDestroy(handle);
    reportFrameSize(state, entry);
}

void ours(benchmark::State &state, const CorpusEntry &entry)
{
    PreviewRenderer renderer;
    for (auto _ : state) {
        QImage image = renderer.render(*entry.frame, entry.preview.width, entry.preview.height);
        QImage handedToUi = std::move(image); // what the queued call carries: no pixel copy
        benchmark::DoNotOptimize(handedToUi.constBits());
    }
    reportFrameSize(state, entry);
}

void decodeAt(benchmark::State &state, const CorpusEntry &entry, int width, int height)
{
    const CameraFrame &frame = *entry.frame;
    tjhandle handle = tjInitDecompress();
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (auto _ : state) {
        tjDecompress2(handle, frame.data.data(), frame.data.size(), pixels.data(), width, width * 4, height,
                      TJPF_BGRX, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
    reportFrameSize(state, entry);
}

void bare(benchmark::State &state, const CorpusEntry &entry)
{
    int w = 0, h = 0;
    JpegFrameDecoder::scaledDecodeSize(entry.frame->width, entry.frame->height, entry.preview.width,
                                       entry.preview.height, &w, &h);
    decodeAt(state, entry, w, h);
}

void floorEighth(benchmark::State &state, const CorpusEntry &entry)
{
    decodeAt(state, entry, (entry.frame->width + 7) / 8, (entry.frame->height + 7) / 8);
}

// Keeps each run's CPU time per iteration for the ratio table. CPU time, not wall time: the
// work is single-threaded, and on a shared machine wall time mostly measures the neighbours.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.str()))
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians.insert(run.run_name.str());
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace
} // namespace tarnel

int main(int argc, char **argv)
{
    using namespace tarnel;
    const std::pair<const char *, void (*)(benchmark::State &, const CorpusEntry &)> variants[] = {
        {"peer", peer}, {"ours", ours}, {"bare", bare}, {"floor", floorEighth}};
    for (const CorpusEntry &entry : corpus()) {
        for (const auto &[label, function] : variants) {
            benchmark::RegisterBenchmark((std::string(label) + "/" + entry.name).c_str(), function, entry)
                ->Unit(benchmark::kMillisecond);
        }
    }
    registerRegionRows();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-22s %10s %10s %10s %14s\n", "frame", "ours/peer", "bare/peer", "floor/peer",
                "around decode");
    for (const CorpusEntry &entry : corpus()) {
        auto time = [&](const char *label) {
            const auto found = reporter.times.find(std::string(label) + "/" + entry.name);
            return found == reporter.times.end() ? 0.0 : found->second;
        };
        const double peerTime = time("peer"), oursTime = time("ours"), bareTime = time("bare");
        if (peerTime <= 0 || bareTime <= 0)
            continue;
        std::printf("%-22s %10.2f %10.2f %10.2f %13.1f%%\n", entry.name.c_str(), oursTime / peerTime,
                    bareTime / peerTime, time("floor") / peerTime, 100.0 * (oursTime - bareTime) / bareTime);
    }
    printRegionRatios(reporter.times);
    benchmark::Shutdown();
    return 0;
}
