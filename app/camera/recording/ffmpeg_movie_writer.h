#pragma once
// The real movie writer: libx264 through libavcodec, the "mp4" or "mov" muxer of libavformat.
//
// Crash safety: while recording, the file at the final path is a fragmented movie (an empty
// moov up front, then one moof+mdat fragment per key frame, a key frame every second, each
// fragment synced to the disk when it is complete). A crash, SIGKILL or power cut therefore
// leaves a playable file missing at most the last second or two. finish() then rewrites the
// packets (no re-encoding) into an ordinary, indexed movie under a hidden temporary name in
// the same folder and renames it over the fragmented one, so the final name always holds a
// complete movie: the fragmented one until the rename, the ordinary one after it. The copy is
// made only when the disk has room for it and some to spare (a stop for low disk space must not
// fill the disk); otherwise the fragmented movie stays and finish() says so (keptFragmented).
// While recording, the header's length follows the fragments (movie_header_duration.h).

#include "app/camera/recording/movie_file.h"
#include "app/camera/recording/movie_writer.h"

namespace tarnel
{

// x264's speed/quality trade-off. Measured with bench/recording on this 2-core class of
// machine: ultrafast with zerolatency costs about a third of superfast per 1080p frame and
// about half of the naive RGB pipeline, where superfast alone eats most of the frame budget
// and leaves the recorder's input full. zerolatency keeps x264 from holding frames back (no
// lookahead, no B-frames). Its sliced threads are switched off for two frame threads: slices
// wait for each other at the end of every frame (the slower half idles a core while the other
// finishes, worst on key frames), where frame threads keep both busy; the price is one frame
// held in the encoder, so a crash loses at most that frame beyond the open fragment. 8x8dct,
// which ultrafast turns off, is switched back on: it is what makes the stream High profile,
// at a small cost.
struct H264EncoderTuning {
    const char *preset = "ultrafast";
    const char *tune = "zerolatency";
    // Extra x264 options ("key=value:key=value"); empty for none.
    const char *x264Params = "8x8dct=1:sliced-threads=0";
    int threads = 2; // frame threads; 0: x264 picks (three on two cores: one more frame held)
};

// Opens the file and the encoder; nothing is written before the first frame's key frame.
MovieWriterOpenResult openFfmpegMovieWriter(const MovieWriterSettings &settings, MovieFileSystem &fileSystem,
                                            const H264EncoderTuning &tuning = {});

// A factory for CameraController that writes through the given file system (kept alive by
// the factory).
MovieWriterFactory ffmpegMovieWriterFactory(std::shared_ptr<MovieFileSystem> fileSystem,
                                            H264EncoderTuning tuning = {});

// Room the disk must keep beyond the ordinary copy of a movie: half of what the recording
// guard stops at, so the copy never takes the space the stop was meant to leave free.
inline constexpr std::int64_t plainMovieCopyHeadroomBytes = 512LL * 1024 * 1024;

// Rewrites the fragmented movie at `path`, read through `source` (its open descriptor, never
// reopened by name), as an ordinary one: into a new hidden temporary beside it, renamed over
// it when complete. Used by finish(); on failure the fragmented movie stays as it was.
std::optional<MovieWriteError> rewriteAsPlainMovie(MovieFile &source, const std::string &path,
                                                   MovieContainer container, MovieFileSystem &fileSystem);

} // namespace tarnel
