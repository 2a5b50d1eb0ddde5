#pragma once
// FFmpeg I/O contexts over a MovieFile: MovieAvio writes through it, so the muxer's bytes pass
// the file seam and the errno of a failed write is kept for the error message; MovieReadAvio
// reads a movie back through the descriptor that wrote it, never by its name (which someone
// sharing the folder could have replaced meanwhile). Recording queue only.

#include "app/camera/recording/movie_file.h"

struct AVIOContext;

namespace tarnel
{

class MovieAvio
{
  public:
    explicit MovieAvio(std::unique_ptr<MovieFile> file);
    ~MovieAvio();
    MovieAvio(const MovieAvio &) = delete;
    MovieAvio &operator=(const MovieAvio &) = delete;

    AVIOContext *context() const { return context_; }
    MovieFile &file() { return *file_; }
    // errno of the first failed write or seek, 0 when none failed.
    int lastError() const { return lastError_; }
    // Flushes FFmpeg's buffer, then syncs and closes the file; 0 or an errno value.
    int close();

  private:
    static int writePacket(void *opaque, std::uint8_t *data, int size);
    static std::int64_t seekTo(void *opaque, std::int64_t offset, int whence);

    std::unique_ptr<MovieFile> file_;
    AVIOContext *context_ = nullptr;
    int lastError_ = 0;
    bool closed_ = false;
};

class MovieReadAvio
{
  public:
    // Borrows `file`, which must outlive this context; reads from its start.
    explicit MovieReadAvio(MovieFile &file);
    ~MovieReadAvio();
    MovieReadAvio(const MovieReadAvio &) = delete;
    MovieReadAvio &operator=(const MovieReadAvio &) = delete;

    AVIOContext *context() const { return context_; }

  private:
    static int readPacket(void *opaque, std::uint8_t *data, int size);
    static std::int64_t seekTo(void *opaque, std::int64_t offset, int whence);

    MovieFile &file_;
    AVIOContext *context_ = nullptr;
};

} // namespace tarnel
