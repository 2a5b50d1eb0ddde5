/*
 * For 1920 × 1080 and 3840 × 2160 simulated MJPEG frames, clean and noisy, registers one "today"
 * row rendering the whole-frame preview and one row per view rendering the zoom-region preview at
 * that view's zoom and surface. printRegionRatios then divides each region row's CPU time by the
 * today row of the same frame and marks rows above their goal. The strings from todayName and
 * regionName are both the benchmark names and the keys looked up in the times map, so registration
 * and lookup must build them the same way.
 */
#include "region_rows.h"

#include "app/camera/camera_controller.h"
#include "app/camera/preview_renderer.h"
#include "app/camera/region_preview_renderer.h"
#include "platform/simulated/simulated_camera_system.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace tarnel
{
namespace
{

// The preview area of the main window at its default size (1260 × 780 less the control column
// and margins) at a device pixel ratio of 1, and a 1080p screen in fullscreen.
constexpr PixelSize windowSurface{908, 756};
constexpr PixelSize fullscreenSurface{1920, 1080};

// One region row's view: zoom and surface go into the PreviewView, and goal and goalText only into
// the ratio table.
struct RegionView {
    const char *name;
    double zoom;
    PixelSize surface;
    double goal;            // the highest acceptable ratio to today's preview of the same frame
    const char *goalText;   // what the goal says
    bool exactSize = false; // the surface's size exactly, without the DCT size slack
};

// A goal of 0 means the row has no goal: printRegionRatios counts it as met and prints "-".
const RegionView views[] = {
    {"window-1x", 1.0, windowSurface, 1.05, "<= 1.05"},
    {"window-1x-exact", 1.0, windowSurface, 0, "-", true},
    {"window-2x", 2.0, windowSurface, 0, "-"},
    {"window-5x", 5.0, windowSurface, 1.0, "<= 1.00"},
    {"fullscreen-1x", 1.0, fullscreenSurface, 1.8, "<= 1.80"},
};

struct RegionFrame {
    std::string name;
    CameraFramePtr frame;
};

const std::vector<RegionFrame> &frames()
{
    // Built once, on the first call, and shared by registration and the ratio table.
    static const std::vector<RegionFrame> list = [] {
        std::vector<RegionFrame> result;
        for (auto [w, h] : {std::pair{1920, 1080}, {3840, 2160}}) {
            for (auto [label, noise] : {std::pair{"clean", 2}, {"noisy", 24}}) {
                result.push_back({std::to_string(w) + "x" + std::to_string(h) + "/" + label,
                                  SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, w, h, noise, 7)});
            }
        }
        return result;
    }();
    return list;
}

// The denominator of every region row of the same frame: the whole-frame render at
// previewSizeForFrame's size.
void today(benchmark::State &state, const RegionFrame &entry)
{
    const PreviewSize size = previewSizeForFrame(entry.frame->width, entry.frame->height);
    PreviewRenderer renderer;
    for (auto _ : state) {
        QImage image = renderer.render(*entry.frame, size.width, size.height);
        QImage handedToUi = std::move(image);
        benchmark::DoNotOptimize(handedToUi.constBits());
    }
}

void region(benchmark::State &state, const RegionFrame &entry, const RegionView &view)
{
    const CameraFrame &frame = *entry.frame;
    const PreviewView previewView{view.zoom, false, 0, view.surface};
    PreviewRegionPlan plan = planPreviewRegion({frame.width, frame.height}, previewView);
    // An exact row overrides the plan: the output becomes previewCapSize of the region into the
    // surface, and the DCT scale and DCT region are recomputed for that output, so the decode is
    // sized with no slack.
    if (view.exactSize) {
        const PixelSize exact =
            previewCapSize(plan.region.width, plan.region.height, view.surface.width, view.surface.height);
        plan.dctScale = smallestDctScale({frame.width, frame.height}, plan.region, exact);
        plan.dctRegion = dctScaledRegion({frame.width, frame.height}, plan.region, plan.dctScale);
        plan.output = exact;
    }
    RegionPreviewRenderer renderer;
    for (auto _ : state) {
        // Exact rows render from the edited plan; the others give the renderer the view and let it
        // plan.
        QImage image =
            view.exactSize ? renderer.render(frame, plan) : renderer.render(frame, previewView).image;
        QImage handedToUi = std::move(image);
        benchmark::DoNotOptimize(handedToUi.constBits());
    }
    // These counters come from this function's plan, the edited one for exact rows.
    state.counters["out_w"] = plan.output.width;
    state.counters["out_h"] = plan.output.height;
    state.counters["dct_n"] = plan.dctScale;
}

std::string todayName(const RegionFrame &entry)
{
    return "today/" + entry.name;
}

std::string regionName(const RegionFrame &entry, const RegionView &view)
{
    return std::string("region/") + entry.name + "/" + view.name;
}

} // namespace

void registerRegionRows()
{
    for (const RegionFrame &entry : frames()) {
        benchmark::RegisterBenchmark(todayName(entry).c_str(), today, entry)->Unit(benchmark::kMillisecond);
        for (const RegionView &view : views) {
            benchmark::RegisterBenchmark(regionName(entry, view).c_str(), region, entry, view)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

void printRegionRatios(const std::map<std::string, double> &times)
{
    auto time = [&](const std::string &name) {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    };
    std::printf("\n%-18s %-14s %10s %10s %8s %8s\n", "frame", "view", "region ms", "today ms", "ratio",
                "goal");
    for (const RegionFrame &entry : frames()) {
        const double todayTime = time(todayName(entry));
        for (const RegionView &view : views) {
            const double regionTime = time(regionName(entry, view));
            // A row that is absent from the times map reads as 0 and is skipped, as is every view
            // of a frame whose today row is absent.
            if (todayTime <= 0 || regionTime <= 0)
                continue;
            const double ratio = regionTime / todayTime;
            // For example, a ratio of 1.10 against the 1.05 goal prints "missed"; rows whose goal
            // is 0 never do.
            const bool met = view.goal <= 0 || ratio <= view.goal;
            std::printf("%-18s %-14s %10.2f %10.2f %8.2f %8s%s\n", entry.name.c_str(), view.name, regionTime,
                        todayTime, ratio, view.goalText, met ? "" : "  missed");
        }
    }
}

} // namespace tarnel
