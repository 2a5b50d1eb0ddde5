// What a snapshot costs, measured against references on the same pixels in the same run:
//   JPEG: the whole path (decode the MJPEG frame, zoom 2 crop and scale back, mirror, quarter
//         turn, encode at quality 95, write, sync, rename) against `cjpeg -quality 95` on the
//         finished picture as a PPM file (goal: ours ≤ 1.2 × cjpeg), and against libjpeg-turbo's
//         own pair on the camera's frame, `djpeg` then `cjpeg -quality 95` (decode and
//         re-encode without the view; goal: ours ≤ 1.1 × the pair);
//   PNG:  the whole path against libpng at its default settings on the finished picture
//         (goal: ours ≤ 1.0 × libpng default);
// ours also without its decode and view (enc+write: the same pixels encoded, written, synced);
// then the candidates behind the choices: PNG settings and libspng (time and size against the
// libpng default), the zoom scaler (libyuv bilinear and box, libswscale bicubic and lanczos:
// time, and how well a 2× shrunk picture is restored), and the UI thread's share of a
// snapshot (the folder check and the hand-off to the worker; goal < 100 ms).
// Frames: the simulated microscope at 1920 × 1080 and 3840 × 2160, clean (as the demo) and
// with sensor noise. Usage: tarnel_snapshot_bench [--quick] [--whole-path] (the first table only)

#include "app/core/output_folder.h"
#include "app/core/settings.h"
#include "app/window/snapshot/photo_saver.h"
#include "platform/simulated/test_pattern.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <libyuv/scale.h>
#include <png.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>
extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#ifdef TARNEL_BENCH_SPNG
#include <spng.h>
#endif

// Handed to posix_spawnp so the tools inherit the HOME and XDG_CONFIG_HOME that main sets.
extern char **environ;

namespace tarnel
{
namespace
{

// The number of timed repetitions per measurement: 5, or 3 with --quick. The PNG measurements use
// half of it, but at least 1, so 5 gives 2 and 3 gives 1.
int runs = 5;

// Runs work count times and returns the middle time in ms. Nothing is run beforehand to warm up,
// so the first run counts. With an even count, times[size / 2] is the slower of the two middle
// values; with 2 runs, that is the slower run.
double medianMs(int count, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Starts arguments[0], looked up in PATH, with the rest as its arguments, and waits for it.
// Returns false when it cannot be started, or when it does not exit normally with status 0.
bool runProcess(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    // The argument vector has to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // Blocks until the child exits, so a timed call covers the tool's whole run, process start-up
    // included.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void writePpm(const std::string &path, const std::vector<std::uint8_t> &rgb, int w, int h)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    // Binary PPM header (P6, width, height, maxval 255), followed by the packed RGB bytes, three
    // per pixel.
    std::fprintf(file, "P6\n%d %d\n255\n", w, h);
    std::fwrite(rgb.data(), 1, rgb.size(), file);
    std::fclose(file);
}

// libpng with nothing set but the image header: its default compression and filters.
std::size_t libpngDefaultToFile(const std::string &path, const std::vector<std::uint8_t> &rgb, int w, int h)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here if a later call fails. The function then frees the structs, closes
    // the file and reports a size of 0.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return 0;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgb.data() + std::size_t(y) * w * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Read after png_write_end and before fclose, so the position is the size of the finished
    // file.
    const long size = std::ftell(file);
    std::fclose(file);
    return std::size_t(size);
}

#ifdef TARNEL_BENCH_SPNG
std::size_t spngEncode(const std::vector<std::uint8_t> &rgb, int w, int h, int level, int filters)
{
    spng_ctx *ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Encodes into memory, so no file writing is part of what this times.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    // A negative level or filter choice leaves libspng's own default in place.
    if (level >= 0)
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, level);
    if (filters >= 0)
        spng_set_option(ctx, SPNG_FILTER_CHOICE, filters);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(w);
    ihdr.height = std::uint32_t(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    int error = spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    // The buffer is fetched only when encoding succeeded and is freed at once, since only its size
    // is reported; a failed encode reports 0.
    void *buffer = error ? nullptr : spng_get_png_buffer(ctx, &size, &error);
    std::free(buffer);
    spng_ctx_free(ctx);
    return size;
}
#endif

// A table label such as "1920x1080/clean", plus that camera frame encoded as MJPEG.
struct Frame {
    std::string name;
    CameraFramePtr frame;
};

// Every job gets the view {true, 90, 2.0}, the same view the tables pass to renderSnapshot. The
// job and the reference tools therefore work on the same finished pixels. Callers that use only
// the sources pass an empty path.
PhotoJob jobFor(const Frame &frame, const QString &path, PhotoFormat format)
{
    PhotoJob job;
    job.sources.cameraFrame = frame.frame;
    job.view = {true, 90, 2.0};
    job.path = path;
    job.format = format;
    return job;
}

void wholePathTable(const std::vector<Frame> &frames, const QTemporaryDir &dir, bool jpegOnly)
{
    std::unique_ptr<MovieFileSystem> files = makePosixMovieFileSystem();
    std::printf("\nWhole snapshot path (zoom 2, mirror, 90°) against the references, median ms\n");
    std::printf("%-18s %9s %9s %9s %7s %7s %9s %7s %9s %9s %7s %9s\n", "frame", "ours-jpg", "enc+write",
                "cjpeg", "ratio", "e+w/cj", "dj+cj", "ratio", "ours-png", "libpng", "ratio", "png-size");
    for (const Frame &f : frames) {
        const QString jpgPath = QDir(dir.path()).filePath("ours.jpg");
        const QString pngPath = QDir(dir.path()).filePath("ours.png");
        // The picture is rendered once, outside any timing. The PPM file for cjpeg and the RGB
        // buffer for libpng are both made from it.
        const SnapshotPicture picture =
            renderSnapshot(jobFor(f, {}, PhotoFormat::Jpeg).sources, {true, 90, 2.0});
        const std::vector<std::uint8_t> rgb = pictureToRgb24(picture);
        const int w = picture.width(), h = picture.height();
        const std::string ppm = QDir(dir.path()).filePath("same.ppm").toStdString();
        const std::string referenceJpg = QDir(dir.path()).filePath("cjpeg.jpg").toStdString();
        const std::string referencePng = QDir(dir.path()).filePath("libpng.png").toStdString();
        writePpm(ppm, rgb, w, h);
        const std::string cameraJpg = QDir(dir.path()).filePath("camera.jpg").toStdString();
        const std::string decodedPpm = QDir(dir.path()).filePath("djpeg.ppm").toStdString();
        // The camera frame's own MJPEG bytes, saved as a file so djpeg can decode them for the
        // tool-pair reference.
        if (FILE *file = std::fopen(cameraJpg.c_str(), "wb")) {
            std::fwrite(f.frame->data.data(), 1, f.frame->data.size(), file);
            std::fclose(file);
        }

        // The whole job is timed on each run: decode, view, encode, write, sync and rename, each
        // time to the same file name.
        const double oursJpeg =
            medianMs(runs, [&] { runPhotoJob(jobFor(f, jpgPath, PhotoFormat::Jpeg), *files); });
        // Encodes and writes the picture rendered above, so decoding and the view are left out of
        // this column.
        const double encodeAndWrite =
            medianMs(runs, [&] { savePhoto(picture, PhotoFormat::Jpeg, jpgPath.toStdString(), *files); });
        const double cjpeg = medianMs(runs, [&] {
            runProcess({"cjpeg", "-quality", "95", "-outfile", referenceJpg, ppm});
        });
        // Two processes per run, so the pair pays process start-up twice, while cjpeg alone pays
        // it once.
        const double toolPair = medianMs(runs, [&] {
            runProcess({"djpeg", "-outfile", decodedPpm, cameraJpg});
            runProcess({"cjpeg", "-quality", "95", "-outfile", referenceJpg, decodedPpm});
        });
        // With --whole-path, only the JPEG columns are printed, and the PNG measurements are
        // skipped for every frame.
        if (jpegOnly) {
            std::printf("%-18s %9.1f %9.1f %9.1f %7.2f %7.2f %9.1f %7.2f\n", f.name.c_str(), oursJpeg,
                        encodeAndWrite, cjpeg, oursJpeg / cjpeg, encodeAndWrite / cjpeg, toolPair,
                        oursJpeg / toolPair);
            continue;
        }
        const int pngRuns = std::max(1, runs / 2);
        const double oursPng =
            medianMs(pngRuns, [&] { runPhotoJob(jobFor(f, pngPath, PhotoFormat::Png), *files); });
        std::size_t referenceSize = 0;
        const double libpng =
            medianMs(pngRuns, [&] { referenceSize = libpngDefaultToFile(referencePng, rgb, w, h); });
        // The last column is the size of our PNG file divided by the size of libpng's: 0.85 means
        // ours is 15% smaller.
        std::printf("%-18s %9.1f %9.1f %9.1f %7.2f %7.2f %9.1f %7.2f %9.1f %9.1f %7.2f %9.2f\n",
                    f.name.c_str(), oursJpeg, encodeAndWrite, cjpeg, oursJpeg / cjpeg, encodeAndWrite / cjpeg,
                    toolPair, oursJpeg / toolPair, oursPng, libpng, oursPng / libpng,
                    double(QFile(pngPath).size()) / double(referenceSize));
    }
}

// Encodes one rendered picture per frame with each variant, in memory, and prints time and size
// relative to the first variant, libpng default, which reads 1.00 and 1.00. The variant labels
// read the three PngSettings fields as level, filter choice and RLE.
void pngSettingsTable(const std::vector<Frame> &frames)
{
    std::printf("\nPNG encoders on the same pixels (in memory): time and size against the libpng default\n");
    std::printf("%-18s %-24s %9s %7s %7s\n", "frame", "encoder", "ms", "time", "size");
    using Filters = PngSettings::Filters;
    struct Variant {
        const char *name;
        std::function<std::size_t(const SnapshotPicture &)> encode;
    };
    std::vector<Variant> variants = {
        {"libpng default",
         [](const SnapshotPicture &p) {
             return encodePng(p, {6, Filters::Adaptive, false})->size();
         }},
        {"ours: paeth + RLE", [](const SnapshotPicture &p) { return encodePng(p)->size(); }},
        {"libpng 3 adaptive",
         [](const SnapshotPicture &p) {
             return encodePng(p, {3, Filters::Adaptive, false})->size();
         }},
        {"libpng 1 adaptive",
         [](const SnapshotPicture &p) {
             return encodePng(p, {1, Filters::Adaptive, false})->size();
         }},
        {"libpng 1 up",
         [](const SnapshotPicture &p) {
             return encodePng(p, {1, Filters::Up, false})->size();
         }},
        {"adaptive + RLE",
         [](const SnapshotPicture &p) {
             return encodePng(p, {6, Filters::Adaptive, true})->size();
         }},
        {"up + RLE",
         [](const SnapshotPicture &p) {
             return encodePng(p, {6, Filters::Up, true})->size();
         }},
    };
#ifdef TARNEL_BENCH_SPNG
    variants.push_back({"libspng default", [](const SnapshotPicture &p) {
                            return spngEncode(pictureToRgb24(p), p.width(), p.height(), -1, -1);
                        }});
    variants.push_back({"libspng 1 up", [](const SnapshotPicture &p) {
                            return spngEncode(pictureToRgb24(p), p.width(), p.height(), 1,
                                              SPNG_FILTER_CHOICE_UP);
                        }});
#endif
    for (const Frame &f : frames) {
        const SnapshotPicture picture =
            renderSnapshot(jobFor(f, {}, PhotoFormat::Png).sources, {true, 90, 2.0});
        double baseMs = 0;
        std::size_t baseSize = 0;
        for (const Variant &v : variants) {
            std::size_t size = 0;
            const double ms = medianMs(std::max(1, runs / 2), [&] { size = v.encode(picture); });
            // A baseMs of 0 means no baseline has been taken yet, so the first variant becomes the
            // reference row.
            if (baseMs == 0) {
                baseMs = ms;
                baseSize = size;
            }
            std::printf("%-18s %-24s %9.1f %7.2f %7.2f\n", f.name.c_str(), v.name, ms, ms / baseMs,
                        double(size) / double(baseSize));
        }
    }
}

// Mean squared difference of the Y planes over a's size, converted to decibels. An MSE of 1 gives
// 10 × log10(65025) ≈ 48.13 dB. Identical planes give 99, to avoid taking the logarithm of
// infinity. b must be at least as large as a.
double lumaPsnr(const I420Image &a, const I420Image &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const double d = double(a.y()[y * a.strideY() + x]) - b.y()[y * b.strideY() + x];
            sum += d * d;
        }
    const double mse = sum / (double(a.width()) * a.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Each frame is rendered without any view, then shrunk to half with libyuv's box filter, outside
// the timing. Each scaler then scales the half back to full size. Only that upscale is timed, and
// the result is compared with the original by luma PSNR. The times are relative to the first
// scaler, libyuv bilinear.
void scalerTable(const std::vector<Frame> &frames)
{
    std::printf("\nZoom scaler: crop of half the size scaled back up (ms, against libyuv bilinear), and the\n"
                "luma PSNR of a picture shrunk 2x and restored by it (higher is sharper and truer)\n");
    std::printf("%-18s %-20s %9s %7s %9s\n", "frame", "scaler", "ms", "time", "PSNR dB");
    struct Scaler {
        const char *name;
        int libyuvFilter; // -1: libswscale
        int swsFlags;
    } scalers[] = {{"libyuv bilinear", libyuv::kFilterBilinear, 0},
                   {"libyuv box", libyuv::kFilterBox, 0},
                   {"swscale bicubic", -1, SWS_BICUBIC},
                   {"swscale lanczos", -1, SWS_LANCZOS}};
    for (const Frame &f : frames) {
        const SnapshotPicture whole = renderCameraFrameSnapshot(*f.frame, {});
        const I420Image &source = *whole.i420;
        const int w = source.width(), h = source.height();
        // Halving rounds down for odd sizes; both frame sizes here are even.
        I420Image half(w / 2, h / 2);
        libyuv::I420Scale(source.y(), source.strideY(), source.u(), source.strideUV(), source.v(),
                          source.strideUV(), w, h, half.y(), half.strideY(), half.u(), half.strideUV(),
                          half.v(), half.strideUV(), w / 2, h / 2, libyuv::kFilterBox);
        double baseMs = 0;
        for (const Scaler &s : scalers) {
            I420Image out(w, h);
            auto scale = [&] {
                // A libyuvFilter of -1 marks the libswscale entries, which take the branch below.
                if (s.libyuvFilter >= 0) {
                    libyuv::I420Scale(half.y(), half.strideY(), half.u(), half.strideUV(), half.v(),
                                      half.strideUV(), w / 2, h / 2, out.y(), out.strideY(), out.u(),
                                      out.strideUV(), out.v(), out.strideUV(), w, h,
                                      libyuv::FilterMode(s.libyuvFilter));
                    return;
                }
                // The context is created and freed inside the timed lambda, so its set-up cost
                // counts on every run.
                SwsContext *context =
                    sws_getContext(w / 2, h / 2, AV_PIX_FMT_YUVJ420P, w, h, AV_PIX_FMT_YUVJ420P, s.swsFlags,
                                   nullptr, nullptr, nullptr);
                const std::uint8_t *src[3] = {half.y(), half.u(), half.v()};
                const int srcStride[3] = {half.strideY(), half.strideUV(), half.strideUV()};
                std::uint8_t *dst[3] = {out.y(), out.u(), out.v()};
                const int dstStride[3] = {out.strideY(), out.strideUV(), out.strideUV()};
                // The whole half-size source goes through as one slice, starting at row 0 and h /
                // 2 rows tall.
                sws_scale(context, src, srcStride, 0, h / 2, dst, dstStride);
                sws_freeContext(context);
            };
            const double ms = medianMs(runs, scale);
            if (baseMs == 0)
                baseMs = ms;
            std::printf("%-18s %-20s %9.1f %7.2f %9.2f\n", f.name.c_str(), s.name, ms, ms / baseMs,
                        lumaPsnr(source, out));
        }
    }
}

// Times only what the UI thread does for a snapshot: the folder check, the file name and the
// hand-off in save. waitUntilWritten comes after the time is taken, so the worker's encoding is
// left out and each run starts with no write pending.
void uiThreadTable(const std::vector<Frame> &frames, const QTemporaryDir &dir)
{
    std::printf("\nUI thread's share of a snapshot (folder check, file name, hand-off), ms\n");
    std::printf("%-18s %9s %9s\n", "frame", "median", "max");
    PhotoSaver saver;
    for (const Frame &f : frames) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const OutputFolderCheck folder = ensureOutputFolderReady(dir.path());
            const QString path = QDir(folder.folder).filePath(timestampString() + ".jpg");
            saver.save(jobFor(f, path, PhotoFormat::Jpeg), {});
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            saver.waitUntilWritten();
        }
        std::sort(times.begin(), times.end());
        // Prints the median and the maximum of the sorted times.
        std::printf("%-18s %9.2f %9.2f\n", f.name.c_str(), times[times.size() / 2], times.back());
    }
}

} // namespace
} // namespace tarnel

int main(int argc, char **argv)
{
    using namespace tarnel;
    // HOME and XDG_CONFIG_HOME point into a temporary directory before QCoreApplication is
    // created. Whatever the code under test stores under them lands there and is removed at exit.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
    QCoreApplication app(argc, argv);
    // Only errors from FFmpeg's libraries are logged, keeping their messages out of the tables.
    av_log_set_level(AV_LOG_ERROR);
    bool wholePathOnly = false;
    for (int i = 1; i < argc; ++i) {
        // The flags may come in any order; other arguments are ignored.
        if (std::string(argv[i]) == "--quick")
            runs = 3;
        if (std::string(argv[i]) == "--whole-path")
            wholePathOnly = true;
    }
    std::vector<Frame> frames;
    // Four frames: 1920 × 1080 and 3840 × 2160, each clean (noise 0) and noisy (noise 24).
    for (auto [w, h] : {std::pair{1920, 1080}, {3840, 2160}})
        for (auto [label, noise] : {std::pair{"clean", 0}, {"noisy", 24}})
            frames.push_back({std::to_string(w) + "x" + std::to_string(h) + "/" + label,
                              encodeTestPattern(PixelFormat::MJPEG, w, h, 7, noise)});
    // The output directory lies inside the temporary home; QTemporaryDir replaces the XXXXXX with
    // its own characters.
    QTemporaryDir dir(QDir(home.path()).filePath("out-XXXXXX"));
    wholePathTable(frames, dir, wholePathOnly);
    // --whole-path stops after the first table, which it printed with JPEG columns only.
    if (wholePathOnly)
        return 0;
    pngSettingsTable(frames);
    scalerTable(frames);
    uiThreadTable(frames, dir);
    return 0;
}
