#pragma once
// The streaming half of a V4L2 camera: mmap buffers, STREAMON/STREAMOFF and the capture
// thread that polls, dequeues, copies each frame out of the driver buffer once and queues the
// buffer again. A camera that vanishes (ENODEV, EIO, POLLERR) ends the stream; one that stops
// delivering for the stall timeout is restarted once, then given up. Either way the end
// handler is told why, unless the stream was being stopped anyway. A signal that interrupts
// the wait is no silence: the wait goes on for what is left of its timeout.
//
// Threads: constructed, started, stopped and destroyed on the session queue; the sink and the
// end handler run on the capture thread. stop() returns once neither will be called again (or
// at once, leaving the thread to end by itself, when called from the sink's own thread).

#include "app/camera/capture_backend.h"
#include "platform/v4l2/v4l2_device_io.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace tarnel
{

struct V4l2StreamFormat {
    PixelFormat pixelFormat = PixelFormat::MJPEG;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

struct V4l2StreamOptions {
    int bufferCount = 4;
    // A UVC camera at its slowest still sends several frames a second; a second of silence
    // means it has stopped.
    int stallTimeoutMs = 1000;
    // The first frame after STREAMON may take longer (sensor start-up, auto exposure), so the
    // silence before it is judged more patiently.
    int firstFrameTimeoutMs = 4000;
};

class V4l2CaptureStream
{
  public:
    V4l2CaptureStream(std::shared_ptr<V4l2DeviceIo> io, int fd, V4l2StreamFormat format, FrameSink sink,
                      StreamEndHandler ended = {}, V4l2StreamOptions options = {});
    ~V4l2CaptureStream();
    V4l2CaptureStream(const V4l2CaptureStream &) = delete;
    V4l2CaptureStream &operator=(const V4l2CaptureStream &) = delete;

    // REQBUFS and mmap; false when the driver refuses buffers.
    bool allocateBuffers();
    CaptureResult start();
    void stop();
    // True from start() until stop(), or until the stream ended by itself.
    bool isRunning() const { return running_.load(); }

  private:
    struct Buffer {
        void *address = nullptr;
        std::size_t length = 0;
    };

    bool queueAllBuffers();
    bool streamOn();
    void streamOff();
    void releaseBuffers();
    void captureLoop();
    enum class Dequeue { Frame, NothingYet, Ended };
    Dequeue dequeueOne(int *error);
    // poll() until something is ready or timeoutMs has passed in all, however often a signal
    // interrupts it: 0 on timeout, -1 with errno on failure.
    int waitForEvents(pollfd *fds, int timeoutMs);

    const std::shared_ptr<V4l2DeviceIo> io_;
    const int fd_;
    const V4l2StreamFormat format_;
    const FrameSink sink_;
    const StreamEndHandler ended_;
    const V4l2StreamOptions options_;

    std::vector<Buffer> buffers_; // session queue, read by the capture thread while it runs
    int wakeFd_ = -1;             // eventfd that interrupts the capture thread's poll
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace tarnel
