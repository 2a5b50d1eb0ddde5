/*
 * Runs mmap streaming on a V4L2 handle it does not own. allocateBuffers() maps the driver's
 * buffers. start() queues them, turns streaming on and starts captureLoop() on its own thread.
 * That thread waits for frames, copies each into a CameraFrame for the sink, and gives the buffer
 * back. The loop restarts a silent stream once, and reports how the stream ended unless a stop was
 * asked for. stop() sets stopRequested_ and writes to the wake eventfd so the loop's poll returns,
 * then joins. The destructor stops before unmapping, so the thread never reads freed buffers.
 */
#include "platform/v4l2/v4l2_capture_stream.h"
#include "app/camera/monotonic_clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <linux/videodev2.h>
#include <optional>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tarnel
{

namespace
{

CaptureError errnoError(int error)
{
    return {error, std::strerror(error)};
}

// ENODEV and its kin mean the camera is gone; anything else is a failing device.
StreamEnd endFor(int error)
{
    const bool gone = error == ENODEV || error == ENXIO || error == ESHUTDOWN;
    return {gone ? StreamEndCause::DeviceLost : StreamEndCause::DeviceError, errnoError(error)};
}

} // namespace

V4l2CaptureStream::V4l2CaptureStream(std::shared_ptr<V4l2DeviceIo> io, int fd, V4l2StreamFormat format,
                                     FrameSink sink, StreamEndHandler ended, V4l2StreamOptions options)
    : io_(std::move(io)), fd_(fd), format_(format), sink_(std::move(sink)), ended_(std::move(ended)),
      options_(options), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

V4l2CaptureStream::~V4l2CaptureStream()
{
    stop();
    releaseBuffers();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool V4l2CaptureStream::allocateBuffers()
{
    releaseBuffers();
    v4l2_requestbuffers request{};
    request.count = std::uint32_t(options_.bufferCount);
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant a count other than the one asked for. Fewer than two buffers are not
    // used.
    if (io_->ioctl(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count < 2)
        return false;
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (io_->ioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) {
            // Any failure unmaps what was mapped so far and frees the driver's buffers, so no
            // half-made set remains.
            releaseBuffers();
            return false;
        }
        void *address = io_->mmap(buffer.length, fd_, off_t(buffer.m.offset));
        if (address == MAP_FAILED) {
            releaseBuffers();
            return false;
        }
        buffers_.push_back({address, buffer.length});
    }
    return true;
}

void V4l2CaptureStream::releaseBuffers()
{
    // With nothing mapped there is nothing to unmap or free.
    if (buffers_.empty())
        return;
    for (const Buffer &buffer : buffers_)
        io_->munmap(buffer.address, buffer.length);
    buffers_.clear();
    v4l2_requestbuffers request{}; // count 0 frees the driver's buffers
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    io_->ioctl(fd_, VIDIOC_REQBUFS, &request);
}

bool V4l2CaptureStream::queueAllBuffers()
{
    for (std::size_t index = 0; index < buffers_.size(); ++index) {
        v4l2_buffer buffer{};
        buffer.index = std::uint32_t(index);
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (io_->ioctl(fd_, VIDIOC_QBUF, &buffer) < 0)
            return false;
    }
    return true;
}

bool V4l2CaptureStream::streamOn()
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Every buffer must be queued before STREAMON, so the driver has somewhere to write. A queued
    // buffer cannot be queued again, which is why a restart turns streaming off first.
    return queueAllBuffers() && io_->ioctl(fd_, VIDIOC_STREAMON, &type) == 0;
}

void V4l2CaptureStream::streamOff()
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE; // also takes every buffer back from the driver
    io_->ioctl(fd_, VIDIOC_STREAMOFF, &type);
}

CaptureResult V4l2CaptureStream::start()
{
    stop();
    if (buffers_.empty() || wakeFd_ < 0)
        return CaptureResult::failure(EINVAL, std::strerror(EINVAL));
    if (!streamOn()) {
        // errno is saved before streamOff() can change it.
        const int error = errno;
        streamOff();
        return CaptureResult::failure(error, std::strerror(error));
    }
    eventfd_t drained = 0;
    // A wake-up left in the eventfd would end the new loop at its first poll, so it is read away
    // first.
    eventfd_read(wakeFd_, &drained); // a wake-up left over from an earlier stop
    // The flags are set before the thread starts, so isRunning() is true as soon as start()
    // succeeds.
    stopRequested_.store(false);
    running_.store(true);
    thread_ = std::thread([this] { captureLoop(); });
    return CaptureResult::success();
}

void V4l2CaptureStream::stop()
{
    // Without a thread, only the running flag needs clearing.
    if (!thread_.joinable()) {
        running_.store(false);
        return;
    }
    stopRequested_.store(true);
    eventfd_write(wakeFd_, 1);
    // A thread cannot join itself. It is detached, and the loop sees stopRequested_ and ends.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach(); // the sink's owner let go on this thread; the loop ends by itself
        return;
    }
    thread_.join();
    running_.store(false);
    // Streaming is turned off only after the thread has ended, so no VIDIOC_DQBUF runs against it.
    streamOff();
}

V4l2CaptureStream::Dequeue V4l2CaptureStream::dequeueOne(int *error)
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (io_->ioctl(fd_, VIDIOC_DQBUF, &buffer) < 0) {
        *error = errno;
        // The handle is non-blocking, so EAGAIN only means no frame is ready yet.
        return *error == EAGAIN ? Dequeue::NothingYet : Dequeue::Ended; // ENODEV, EIO: the camera is gone
    }
    if (buffer.index >= buffers_.size()) {
        *error = EIO;
        return Dequeue::Ended;
    }

    const Buffer &mapped = buffers_[buffer.index];
    // bytesused is clamped to the mapped length, so the copy never reads past the mapping.
    const std::size_t used = std::min<std::size_t>(buffer.bytesused, mapped.length);
    // Buffers flagged with errors, or empty, give no frame, but they are still given back to the
    // driver below.
    if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && used > 0) {
        auto frame = std::make_shared<CameraFrame>();
        frame->pixelFormat = format_.pixelFormat;
        frame->width = format_.width;
        frame->height = format_.height;
        // MJPEG data is compressed and has no rows, so its line length is 0.
        frame->bytesPerLine = format_.pixelFormat == PixelFormat::MJPEG ? 0 : format_.bytesPerLine;
        frame->sequence = buffer.sequence;
        const bool monotonic =
            (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
        // A monotonic driver time is converted to nanoseconds. For example, 12 s and 345678 us
        // give 12345678000. Any other timestamp kind is replaced by the current monotonic time.
        frame->timestampNs = monotonic ? std::int64_t(buffer.timestamp.tv_sec) * 1'000'000'000 +
                                             std::int64_t(buffer.timestamp.tv_usec) * 1000
                                       : monotonicNowNs();
        const auto *bytes = static_cast<const std::uint8_t *>(mapped.address);
        frame->data.assign(bytes, bytes + used); // the one copy out of the driver buffer
        if (sink_)
            sink_(std::move(frame));
    }
    // A buffer that cannot be queued again would leave the driver short of buffers, so this ends
    // the stream.
    if (io_->ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
        *error = errno;
        return Dequeue::Ended;
    }
    return Dequeue::Frame;
}

int V4l2CaptureStream::waitForEvents(pollfd *fds, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The poll timeout is the time left to the deadline, rounded up so a fraction of a
        // millisecond is not turned into a poll that returns at once. For example, with a 2000 ms
        // timeout interrupted after 1500.2 ms, the next poll waits 500 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        const int ready = io_->poll(fds, 2, int(std::max<std::int64_t>(0, left)));
        if (ready >= 0 || errno != EINTR)
            return ready;
        // Once an interrupt comes at or after the deadline, it counts as a timeout.
        if (left <= 0)
            return 0;
    }
}

void V4l2CaptureStream::captureLoop()
{
    bool restartAllowed = true;
    bool streamHasDelivered = false; // since the last STREAMON
    std::optional<StreamEnd> end;
    while (!stopRequested_.load()) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // A longer or shorter wait applies until the first frame after each STREAMON, and the
        // stall timeout applies after it.
        const int timeout = streamHasDelivered ? options_.stallTimeoutMs : options_.firstFrameTimeoutMs;
        const int ready = waitForEvents(fds, timeout);
        // The wake eventfd makes poll return; the flag tells a stop apart from any other wake-up.
        if (stopRequested_.load())
            break;
        if (ready < 0) {
            end = StreamEnd{StreamEndCause::DeviceError, errnoError(errno)};
            break;
        }
        if (ready == 0) {
            // Silence: restart the stream once; a camera that stays silent is given up.
            if (!restartAllowed) {
                end = StreamEnd{StreamEndCause::Stalled, errnoError(ETIMEDOUT)};
                break;
            }
            // Each silence gets one restart. A frame afterwards allows one restart again. Two
            // silences in a row with no frame between them end the stream as Stalled.
            restartAllowed = false;
            streamHasDelivered = false;
            streamOff();
            if (!streamOn()) {
                end = StreamEnd{StreamEndCause::DeviceError, errnoError(errno)};
                break;
            }
            continue;
        }
        // A wake with no readiness on the camera handle is waited out again.
        if (!(fds[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)))
            continue;
        int error = 0;
        const Dequeue result = dequeueOne(&error);
        if (result == Dequeue::Ended) {
            end = endFor(error);
            break;
        }
        if (result == Dequeue::NothingYet && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))) {
            // Without this, an error condition that yields no frame would make poll return at once
            // forever.
            end = endFor(ENODEV); // an error condition without a frame would spin: the device is gone
            break;
        }
        if (result == Dequeue::Frame)
            restartAllowed = streamHasDelivered = true;
    }
    // Cleared before the end is reported, so a handler that checks isRunning() sees false.
    running_.store(false);
    // A stop that came meanwhile wanted the end anyway: nothing to report then.
    if (end && ended_ && !stopRequested_.load())
        ended_(*end);
}

} // namespace tarnel
