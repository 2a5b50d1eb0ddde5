#pragma once
// How a recording ended, as the recorder reports it: a playable file, a failure with its
// typed cause, or nothing at all because no frame arrived before the stop.

#include "app/camera/recording/movie_writer.h"

#include <QString>

namespace tarnel
{

struct RecordingResult {
    enum class Outcome : std::uint8_t {
        Saved,      // a complete, playable movie is at `path`
        Failed,     // the movie could not be made or written; `error` says why
        EndedEmpty, // stopped before any frame reached the movie: no file is left
    };

    Outcome outcome = Outcome::EndedEmpty;
    QString path;
    // Saved: free space was too short to rewrite the movie into its plain form, so it stays in
    // its fragmented form (still playable).
    bool keptFragmented = false;
    // Failed: the cause, and whether what was written before the failure stays at `path`.
    MovieWriteError error;
    bool fileKept = false;

    static RecordingResult saved(QString path, bool keptFragmented = false)
    {
        return {Outcome::Saved, std::move(path), keptFragmented, {}, true};
    }
    static RecordingResult failed(MovieWriteError error, QString path, bool fileKept)
    {
        return {Outcome::Failed, std::move(path), false, std::move(error), fileKept};
    }
    static RecordingResult endedEmpty(QString path)
    {
        return {Outcome::EndedEmpty, std::move(path), false, {}, false};
    }

    bool hasFile() const { return outcome == Outcome::Saved || (outcome == Outcome::Failed && fileKept); }
};

} // namespace tarnel
