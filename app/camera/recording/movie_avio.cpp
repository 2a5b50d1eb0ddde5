/*
 * Connects FFmpeg's custom I/O callbacks to a MovieFile. The writing context keeps the first
 * failing errno and refuses every later write. The reading context reads from the start of a
 * borrowed file and turns a zero-byte read into end of file. Both answer AVSEEK_SIZE without
 * moving the position.
 */
#include "app/camera/recording/movie_avio.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <unistd.h>

namespace tarnel
{
namespace
{
constexpr int ioBufferSize = 256 * 1024;

// The size, leaving the position where it was.
std::int64_t fileSize(MovieFile &file)
{
    // Saves the position so that the muxer's size query does not move where it writes or reads
    // next.
    std::int64_t here = file.seek(0, SEEK_CUR);
    std::int64_t end = file.seek(0, SEEK_END);
    if (here >= 0)
        file.seek(here, SEEK_SET);
    return end < 0 ? AVERROR(int(-end)) : end;
}
} // namespace

MovieAvio::MovieAvio(std::unique_ptr<MovieFile> file) : file_(std::move(file))
{
    auto *buffer = static_cast<unsigned char *>(av_malloc(ioBufferSize));
    context_ = avio_alloc_context(buffer, ioBufferSize, 1, this, nullptr, &MovieAvio::writePacket,
                                  &MovieAvio::seekTo);
}

MovieAvio::~MovieAvio()
{
    // Closes first, so the buffered bytes reach the file before the buffer is freed.
    close();
    if (context_)
        av_freep(&context_->buffer);
    avio_context_free(&context_);
}

int MovieAvio::close()
{
    if (closed_)
        return lastError_;
    closed_ = true;
    avio_flush(context_);
    int result = file_->close();
    // The first error wins: a failed write outranks a later failure to close.
    if (lastError_ == 0)
        lastError_ = result;
    return lastError_;
}

int MovieAvio::writePacket(void *opaque, std::uint8_t *data, int size)
{
    auto *self = static_cast<MovieAvio *>(opaque);
    // After one failure, each later write fails with the same errno.
    if (self->lastError_ != 0)
        return AVERROR(self->lastError_);
    int error = self->file_->write(data, std::size_t(size));
    if (error != 0) {
        self->lastError_ = error;
        return AVERROR(error);
    }
    return size;
}

std::int64_t MovieAvio::seekTo(void *opaque, std::int64_t offset, int whence)
{
    auto *self = static_cast<MovieAvio *>(opaque);
    if (whence & AVSEEK_SIZE)
        return fileSize(*self->file_);
    // AVSEEK_FORCE is FFmpeg's own flag; only the lseek whence goes to the file.
    std::int64_t at = self->file_->seek(offset, whence & ~AVSEEK_FORCE);
    if (at < 0) {
        self->lastError_ = int(-at);
        return AVERROR(int(-at));
    }
    return at;
}

MovieReadAvio::MovieReadAvio(MovieFile &file) : file_(file)
{
    file_.seek(0, SEEK_SET);
    auto *buffer = static_cast<unsigned char *>(av_malloc(ioBufferSize));
    context_ = avio_alloc_context(buffer, ioBufferSize, 0, this, &MovieReadAvio::readPacket, nullptr,
                                  &MovieReadAvio::seekTo);
}

MovieReadAvio::~MovieReadAvio()
{
    if (context_)
        av_freep(&context_->buffer);
    avio_context_free(&context_);
}

int MovieReadAvio::readPacket(void *opaque, std::uint8_t *data, int size)
{
    auto *self = static_cast<MovieReadAvio *>(opaque);
    std::int64_t got = self->file_.read(data, std::size_t(size));
    if (got < 0)
        return AVERROR(int(-got));
    // A zero count is the end of the file, which FFmpeg must see as AVERROR_EOF, not as 0 bytes
    // read.
    return got == 0 ? AVERROR_EOF : int(got);
}

std::int64_t MovieReadAvio::seekTo(void *opaque, std::int64_t offset, int whence)
{
    auto *self = static_cast<MovieReadAvio *>(opaque);
    if (whence & AVSEEK_SIZE)
        return fileSize(self->file_);
    std::int64_t at = self->file_.seek(offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(int(-at)) : at;
}

} // namespace tarnel
