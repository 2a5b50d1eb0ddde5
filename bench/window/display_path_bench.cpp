// Per-frame cost of the window's display path, against a baseline that does the same steps
// with QImage (copy of the crop, scaled() with fast transformation, mirrored(), transformed()).
// Compare the two rows of each case: the figure that matters is ours / baseline.

#include "app/window/view/view_transform.h"

#include <QTransform>
#include <benchmark/benchmark.h>

namespace
{

using tarnel::PreviewImagePipeline;

QImage frameOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 3) & 0xff, (y * 5) & 0xff, (x ^ y) & 0xff);
    }
    return image;
}

QImage baseline(const QImage &frame, double zoom, bool mirror, int degrees)
{
    QImage c = frame.copy(tarnel::zoomCropQRect(frame.size(), zoom));
    const QSize capped = tarnel::previewCapQSize(c.size());
    if (capped != c.size())
        c = c.scaled(capped, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (mirror)
        c = c.mirrored(true, false);
    if (degrees != 0)
        c = c.transformed(QTransform().rotate(-degrees), Qt::FastTransformation);
    return c;
}

struct Case {
    int width, height;
    double zoom;
    bool mirror;
    int degrees;
};

const Case cases[] = {
    {960, 540, 1.0, true, 0},     // mirror only, the common live case
    {960, 540, 2.0, false, 90},   // zoomed and turned
    {960, 540, 1.4, true, 270},   // zoomed, mirrored and turned
    {1920, 1080, 1.0, false, 0},  // an oversized frame: the cap alone
    {1920, 1080, 1.0, true, 180}, // the cap, then an upside-down view
};

void Ours(benchmark::State &state)
{
    const Case &c = cases[state.range(0)];
    const QImage frame = frameOf(c.width, c.height);
    PreviewImagePipeline pipeline;
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline.process(frame, c.zoom, c.mirror, c.degrees));
}

void QImageBaseline(benchmark::State &state)
{
    const Case &c = cases[state.range(0)];
    const QImage frame = frameOf(c.width, c.height);
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline(frame, c.zoom, c.mirror, c.degrees));
}

BENCHMARK(Ours)->DenseRange(0, 4);
BENCHMARK(QImageBaseline)->DenseRange(0, 4);

} // namespace
