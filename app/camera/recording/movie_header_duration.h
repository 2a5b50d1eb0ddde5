#pragma once
// The length a fragmented movie's header states. FFmpeg writes the header (ftyp, moov) before
// the first fragment, when the length is not known, and never comes back to it; a reader that
// trusts the header (GStreamer's qtdemux) then shows a recording cut off by a crash as one
// fragment long. This keeps the movie header's duration (mvhd) equal to the media that the
// fragments written so far hold, so the header is true at every moment: a killed recording
// states the length of what survived, a finished one its whole length.
//
// Recording queue only, like the file it patches.

#include "app/camera/recording/movie_file.h"

#include <cstdint>
#include <optional>

namespace tarnel
{

class MovieHeaderDuration
{
  public:
    // Finds the movie header among the first bytes of `file` (the muxer's header must have
    // reached the file); none when there is none. The file position is left where it was.
    static std::optional<MovieHeaderDuration> locate(MovieFile &file);

    // States `ticks` / `ticksPerSecond` seconds; 0 or an errno value. The file position is left
    // where it was, so the muxer carries on undisturbed.
    int write(MovieFile &file, std::int64_t ticks, std::int64_t ticksPerSecond) const;

  private:
    std::int64_t durationOffset_ = 0; // of the mvhd duration field in the file
    std::uint32_t timescale_ = 0;     // the header's ticks per second
    bool wide_ = false;               // a 64-bit field (mvhd version 1)
};

} // namespace tarnel
