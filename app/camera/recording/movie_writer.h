#pragma once
// The movie writer seam: one H.264 movie file, fed I420 frames with camera time stamps. The
// real writer is FFmpeg's (ffmpeg_movie_writer.h); tests drive the recording state machine with
// a scripted one. A writer lives on the recording queue.

#include "app/camera/recording/i420_image.h"
#include "app/camera/recording/movie_format.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnel
{

enum class MovieWriteFailure : std::uint8_t {
    FolderMissing,      // the folder is gone (unplugged drive, deleted folder)
    FolderNotWritable,  // permissions, read-only volume
    DiskFull,           // no space left or over quota
    EncoderUnavailable, // this system has no H.264 encoder, or the container refuses the stream
    EncoderRefused,     // the encoder rejected the picture size or settings
    WriteFailed,        // any other I/O or muxing error
};

struct MovieWriteError {
    MovieWriteFailure failure = MovieWriteFailure::WriteFailed;
    std::string detail; // names the cause in words, e.g. "the disk is full"; may be empty
};

// Turns an errno from the file layer into the failure it means for the user.
MovieWriteError movieWriteErrorForErrno(int error, const char *whatFailed);

struct MovieWriterSettings {
    std::string path;
    MovieContainer container = MovieContainer::QuickTime;
    MovieSize size;
    double nominalFrameRate = 30; // the camera's, for rate control; time stamps rule timing
    std::int64_t averageBitRate = 8'000'000;
    // JPEG frames decode to full-range Y'CbCr, raw camera formats are limited range; the
    // stream says which, instead of converting every pixel.
    bool fullRangeColor = true;
};

// How finishing went. A movie without an error is complete and plays; keptFragmented says it
// stayed in its crash-safe fragmented form instead of becoming an ordinary indexed movie,
// because the disk had no room for the ordinary copy (or the copy failed). Such a movie plays
// everywhere, only slower to seek in some players; the window may tell the user so.
struct MovieFinishOutcome {
    std::optional<MovieWriteError> error;
    bool keptFragmented = false;

    // Callers that only ask whether finishing failed read the outcome as that error.
    operator std::optional<MovieWriteError>() const { return error; }
};

class MovieWriter
{
  public:
    virtual ~MovieWriter() = default;
    // Encodes one frame (at least the movie's size; larger pictures are cut at the right and
    // bottom). Time stamps must grow; a frame that does not advance is left out. Once an
    // append fails, every later one fails the same way.
    virtual std::optional<MovieWriteError> append(const I420ImagePtr &image, std::int64_t timestampNs) = 0;
    // Flushes the encoder and leaves a complete, seekable movie at the path.
    virtual MovieFinishOutcome finish() = 0;
};

struct MovieWriterOpenResult {
    std::unique_ptr<MovieWriter> writer;
    MovieWriteError error; // when writer is null
};

using MovieWriterFactory = std::function<MovieWriterOpenResult(const MovieWriterSettings &)>;

} // namespace tarnel
