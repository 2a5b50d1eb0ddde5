/*
 * Simulates V4L2 nodes behind V4l2DeviceIo: each FakeNode, built from FakeFormat, FakeSize and
 * FakeInterval records, sets what its path answers to QUERYCAP and the enumeration ioctls, while
 * one set of buffers, a queued list and a done list model the driver's buffer cycle for whichever
 * descriptor streams. A buffer index moves from QBUF into queued_, then through pushFrame() into
 * done_ with its bytes copied into the mmap'd storage, and out through DQBUF. STREAMOFF empties
 * both lists, and REQBUFS reallocates the buffers and empties the lists. The call order follows
 * the driver's: S_FMT before REQBUFS, QUERYBUF and mmap before QBUF, and STREAMON before
 * pushFrame() accepts frames.
 */
#pragma once
// A V4L2 camera in memory, answering the calls of V4l2DeviceIo the way uvcvideo does, so that
// the real enumeration, start sequence and capture loop run against it. Nodes are registered
// by path; each has its QUERYCAP answer, its format table and, once streaming, a queue of
// buffers the test fills with pushFrame(). vanish() makes it behave like an unplugged camera;
// interruptPollsEvery() like a process whose signals keep landing on the capture thread.
//
// Threads: any; one mutex guards everything, and poll() waits on a condition variable while
// also watching the caller's other descriptors (the capture loop's wake-up eventfd).

#include "platform/v4l2/v4l2_device_io.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <linux/videodev2.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace tarnel::testing
{

// One frame interval in seconds as a fraction, copied into v4l2_fract as given: {1, 30} is 1/30 s,
// read as 30 fps.
struct FakeInterval {
    std::uint32_t numerator, denominator;
};

// ENUM_FRAMEINTERVALS finds a size by exact width and height, so if a size is listed twice, the
// first entry answers.
struct FakeSize {
    std::uint32_t width, height;
    std::vector<FakeInterval> intervals; // discrete intervals
    // A stepwise size needs at least two intervals entries, because both are read.
    bool stepwiseIntervals = false;      // then intervals[0] is min, intervals[1] max
};

// ENUM_FMT lists formats in vector order, and a duplicate fourcc answers from the first. When
// stepwiseSizes is set, ENUM_FRAMESIZES gives one stepwise range, yet ENUM_FRAMEINTERVALS still
// looks sizes up in the sizes vector.
struct FakeFormat {
    std::uint32_t fourcc;
    std::vector<FakeSize> sizes;
    std::optional<v4l2_frmsize_stepwise> stepwiseSizes = std::nullopt; // instead of sizes
};

// The defaults describe a capture device that streams, so a test only fills formats; each nonzero
// errno breaks just its own start step.
struct FakeNode {
    std::string driver = "uvcvideo";
    std::string card = "GENERAL - UVC";
    // QUERYCAP returns these as device_caps and adds V4L2_CAP_DEVICE_CAPS to capabilities.
    std::uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::vector<FakeFormat> formats;
    int openErrno = 0;      // open() fails with it when set
    int setFormatErrno = 0; // S_FMT fails with it when set
    // REQBUFS fails with it when set, before any buffer is allocated.
    int requestBuffersErrno = 0;
};

// Flags and timestamp go unchanged into the dequeued v4l2_buffer, so a test picks the clock and
// error flags the loop sees.
struct FakePushedFrame {
    std::vector<std::uint8_t> data;
    std::uint32_t flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
    timeval timestamp{};
};

class FakeV4l2Device final : public V4l2DeviceIo
{
  public:
    // Every buffer is 65536 bytes: S_FMT reports it as sizeimage and QUERYBUF as length, buffer i
    // sits at mmap offset i × 65536, and longer pushed frames are cut to it.
    static constexpr std::size_t bufferLength = 1 << 16;

    // Registering a path again replaces its answers.
    void addNode(const std::string &path, FakeNode node)
    {
        std::lock_guard lock(mutex_);
        nodes_[path] = std::move(node);
    }

    // The next queued buffer receives these bytes and becomes ready to dequeue. False when the
    // driver holds no queued buffer (the frame is lost, as with a real camera).
    bool pushFrame(FakePushedFrame frame)
    {
        std::lock_guard lock(mutex_);
        // Before STREAMON, after STREAMOFF, or while the loop holds every buffer, the frame is
        // dropped.
        if (!streaming_ || queued_.empty())
            return false;
        // Buffers fill in the order QBUF queued them.
        const std::uint32_t index = queued_.front();
        queued_.pop_front();
        // Bytes beyond bufferLength are dropped and bytesused reports the cut size: 70000 bytes
        // become 65536.
        const std::size_t size = std::min(frame.data.size(), bufferLength);
        std::memcpy(buffers_[index].data(), frame.data.data(), size);
        v4l2_buffer done{};
        done.index = index;
        done.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        done.memory = V4L2_MEMORY_MMAP;
        done.bytesused = std::uint32_t(size);
        done.flags = frame.flags;
        done.timestamp = frame.timestamp;
        // Counts every accepted frame since construction; neither REQBUFS nor STREAMOFF resets it.
        done.sequence = sequence_++;
        done_.push_back(done);
        changed_.notify_all();
        return true;
    }

    // Permanent: from then on QBUF, DQBUF and STREAMON fail with ENODEV and poll marks every open
    // fake descriptor POLLERR, while open, close and the other ioctls keep working.
    void vanish()
    {
        std::lock_guard lock(mutex_);
        vanished_ = true;
        changed_.notify_all();
    }

    // From now on a poll that has waited this long without anything ready answers -1 with
    // EINTR, as an interrupting signal makes it; 0 stops it.
    void interruptPollsEvery(int milliseconds)
    {
        std::lock_guard lock(mutex_);
        // A poll already waiting keeps the start point it measured from, but setting 0 stops its
        // interruption too.
        interruptEveryMs_ = milliseconds;
    }
    int interruptedPolls() const
    {
        std::lock_guard lock(mutex_);
        return interruptedPolls_;
    }

    // Blocks until the driver holds a queued buffer again (the loop requeued), or 2 s pass.
    bool waitForQueuedBuffer()
    {
        // True at once when streaming with a queued buffer; the check reruns on each notify from
        // QBUF, pushFrame() or vanish().
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(2),
                                 [&] { return streaming_ && !queued_.empty(); });
    }

    // Buffers the driver holds for filling (all of them while the loop keeps up).
    int queuedBuffers() const
    {
        std::lock_guard lock(mutex_);
        return int(queued_.size());
    }

    // Counts successful STREAMONs since construction, so one restart shows as 2.
    int streamOnCount() const
    {
        std::lock_guard lock(mutex_);
        return streamOns_;
    }
    // Counts DQBUF calls refused after vanish(), telling a loop that stops apart from one that
    // keeps dequeuing.
    int dequeueCallsAfterVanish() const
    {
        std::lock_guard lock(mutex_);
        return dequeuesAfterVanish_;
    }
    // As S_FMT last accepted it, with bytesperline and sizeimage filled in by this fake.
    v4l2_pix_format lastFormat() const
    {
        std::lock_guard lock(mutex_);
        return lastFormat_;
    }
    v4l2_fract lastTimePerFrame() const
    {
        std::lock_guard lock(mutex_);
        return lastTimePerFrame_;
    }
    int openDescriptors() const
    {
        std::lock_guard lock(mutex_);
        return int(open_.size());
    }

    // Flags are ignored. Descriptors count up from 100 and are never reused, so calls on a closed
    // one fail with EBADF.
    int open(const char *path, int) override
    {
        std::lock_guard lock(mutex_);
        auto node = nodes_.find(path);
        if (node == nodes_.end())
            return fail(ENOENT);
        if (node->second.openErrno)
            return fail(node->second.openErrno);
        const int fd = nextFd_++;
        open_[fd] = path;
        return fd;
    }

    int close(int fd) override
    {
        std::lock_guard lock(mutex_);
        // Closing leaves streaming state and buffers as they are.
        return open_.erase(fd) ? 0 : fail(EBADF);
    }

    int ioctl(int fd, unsigned long request, void *argument) override
    {
        std::lock_guard lock(mutex_);
        auto opened = open_.find(fd);
        if (opened == open_.end())
            return fail(EBADF);
        // The node is looked up by path on every call, so addNode() after open changes the answers
        // of descriptors already open.
        const FakeNode &node = nodes_[opened->second];
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto *cap = static_cast<v4l2_capability *>(argument);
            *cap = {};
            // At most one byte less than the field is copied into a zeroed struct, so the name
            // stays NUL-terminated; longer names are cut.
            std::memcpy(cap->driver, node.driver.c_str(),
                        std::min(node.driver.size(), sizeof cap->driver - 1));
            std::memcpy(cap->card, node.card.c_str(), std::min(node.card.size(), sizeof cap->card - 1));
            cap->device_caps = node.deviceCaps;
            cap->capabilities = node.deviceCaps | V4L2_CAP_DEVICE_CAPS;
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto *description = static_cast<v4l2_fmtdesc *>(argument);
            // EINVAL past the last format ends the enumeration; only pixelformat is filled.
            if (description->index >= node.formats.size())
                return fail(EINVAL);
            description->pixelformat = node.formats[description->index].fourcc;
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto *size = static_cast<v4l2_frmsizeenum *>(argument);
            const FakeFormat *format = find(node, size->pixel_format);
            if (!format)
                return fail(EINVAL);
            if (format->stepwiseSizes) {
                // A stepwise range is a single entry: index 0 answers and index 1 ends the
                // enumeration.
                if (size->index > 0)
                    return fail(EINVAL);
                size->type = V4L2_FRMSIZE_TYPE_STEPWISE;
                size->stepwise = *format->stepwiseSizes;
                return 0;
            }
            if (size->index >= format->sizes.size())
                return fail(EINVAL);
            size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
            size->discrete = {format->sizes[size->index].width, format->sizes[size->index].height};
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto *interval = static_cast<v4l2_frmivalenum *>(argument);
            const FakeFormat *format = find(node, interval->pixel_format);
            // An unknown format, or a size missing from sizes (any size of a stepwise-only
            // format), answers EINVAL.
            const FakeSize *size = format ? findSize(*format, interval->width, interval->height) : nullptr;
            if (!size)
                return fail(EINVAL);
            if (size->stepwiseIntervals) {
                if (interval->index > 0)
                    return fail(EINVAL);
                interval->type = V4L2_FRMIVAL_TYPE_STEPWISE;
                interval->stepwise.min = {size->intervals[0].numerator, size->intervals[0].denominator};
                interval->stepwise.max = {size->intervals[1].numerator, size->intervals[1].denominator};
                interval->stepwise.step = {1, 1};
                return 0;
            }
            if (interval->index >= size->intervals.size())
                return fail(EINVAL);
            interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
            interval->discrete = {size->intervals[interval->index].numerator,
                                  size->intervals[interval->index].denominator};
            return 0;
        }
        case VIDIOC_S_FMT: {
            if (node.setFormatErrno)
                return fail(node.setFormatErrno);
            // While buffers exist the format is fixed; only REQBUFS with count 0 empties buffers_
            // and lets S_FMT through again.
            if (!buffers_.empty())
                return fail(EBUSY);
            auto *format = static_cast<v4l2_format *>(argument);
            auto &pix = format->fmt.pix;
            // Two bytes per pixel for every non-MJPEG format and 0 for MJPEG (width 640 gives
            // 1280); width, height and pixelformat are accepted as asked.
            pix.bytesperline = pix.pixelformat == V4L2_PIX_FMT_MJPEG ? 0 : pix.width * 2;
            pix.sizeimage = std::uint32_t(bufferLength);
            lastFormat_ = pix;
            return 0;
        }
        case VIDIOC_G_FMT:
            // All zeros before any S_FMT.
            static_cast<v4l2_format *>(argument)->fmt.pix = lastFormat_;
            return 0;
        case VIDIOC_S_PARM:
            // Only timeperframe is kept, and the argument is not touched, so the caller reads back
            // the rate it asked for.
            lastTimePerFrame_ = static_cast<v4l2_streamparm *>(argument)->parm.capture.timeperframe;
            return 0;
        case VIDIOC_REQBUFS: {
            if (node.requestBuffersErrno)
                return fail(node.requestBuffersErrno);
            auto *request = static_cast<v4l2_requestbuffers *>(argument);
            // The count is granted exactly as asked and is not written back.
            if (streaming_)
                return fail(EBUSY);
            buffers_.assign(request->count, std::vector<std::uint8_t>(bufferLength));
            queued_.clear();
            done_.clear();
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto *buffer = static_cast<v4l2_buffer *>(argument);
            if (buffer->index >= buffers_.size())
                return fail(EINVAL);
            buffer->length = std::uint32_t(bufferLength);
            // mmap() divides this offset back into an index: index 3 gives 196608.
            buffer->m.offset = buffer->index * std::uint32_t(bufferLength);
            return 0;
        }
        case VIDIOC_QBUF: {
            if (vanished_)
                return fail(ENODEV);
            auto *buffer = static_cast<v4l2_buffer *>(argument);
            if (buffer->index >= buffers_.size())
                return fail(EINVAL);
            // Queuing one index twice lists it twice. QBUF works before STREAMON, so buffers can
            // be queued ahead of it.
            queued_.push_back(buffer->index);
            changed_.notify_all();
            return 0;
        }
        case VIDIOC_DQBUF: {
            if (vanished_) {
                ++dequeuesAfterVanish_;
                return fail(ENODEV);
            }
            // DQBUF never blocks: with nothing filled it answers EAGAIN.
            if (done_.empty())
                return fail(EAGAIN);
            *static_cast<v4l2_buffer *>(argument) = done_.front();
            done_.pop_front();
            return 0;
        }
        case VIDIOC_STREAMON:
            if (vanished_)
                return fail(ENODEV);
            streaming_ = true;
            ++streamOns_;
            return 0;
        case VIDIOC_STREAMOFF:
            // Queued and filled buffers are dropped, so the caller must QBUF again before frames
            // can arrive after the next STREAMON; this works even after vanish().
            streaming_ = false;
            queued_.clear();
            done_.clear();
            return 0;
        default:
            // ENOTTY is the errno for an unsupported ioctl request.
            return fail(ENOTTY);
        }
    }

    void *mmap(std::size_t length, int, off_t offset) override
    {
        std::lock_guard lock(mutex_);
        // The offset picks the buffer (131072 maps buffer 2), and the vector's own storage is
        // returned, so pushFrame() copies land where the caller reads.
        const std::size_t index = std::size_t(offset) / bufferLength;
        if (index >= buffers_.size() || length > bufferLength) {
            errno = EINVAL;
            return MAP_FAILED;
        }
        return buffers_[index].data();
    }

    // The storage belongs to buffers_, so there is nothing to unmap.
    int munmap(void *, std::size_t) override { return 0; }

    // Checks every entry each round, sleeping on changed_ up to 2 ms between rounds, and returns
    // how many entries have revents set.
    int poll(pollfd *fds, nfds_t count, int timeoutMs) override
    {
        const auto start = std::chrono::steady_clock::now();
        // A negative timeout gives a deadline already past, so the call returns after one round
        // instead of waiting without end.
        const auto deadline = start + std::chrono::milliseconds(timeoutMs);
        std::unique_lock lock(mutex_);
        const auto interruptAt = start + std::chrono::milliseconds(interruptEveryMs_);
        for (;;) {
            int ready = 0;
            for (nfds_t i = 0; i < count; ++i) {
                fds[i].revents = 0;
                if (open_.count(fds[i].fd)) {
                    if (vanished_)
                        fds[i].revents = POLLERR;
                    else if (streaming_ && !done_.empty())
                        fds[i].revents = POLLIN;
                } else {
                    pollfd other = fds[i]; // the loop's own eventfd: ask the kernel
                    // A zero timeout only samples the kernel descriptor, and nothing notifies
                    // changed_ for it, so it is seen within one 2 ms round.
                    if (::poll(&other, 1, 0) > 0)
                        fds[i].revents = other.revents;
                }
                ready += fds[i].revents ? 1 : 0;
            }
            // Readiness wins over both timeout and interruption.
            if (ready || std::chrono::steady_clock::now() >= deadline)
                return ready;
            if (interruptEveryMs_ > 0 && std::chrono::steady_clock::now() >= interruptAt) {
                ++interruptedPolls_;
                // EINTR comes only after a round found nothing and before the deadline.
                return fail(EINTR);
            }
            // Waiting releases the lock so that pushFrame(), QBUF and vanish() can change state.
            changed_.wait_for(lock, std::chrono::milliseconds(2));
        }
    }

  private:
    // Sets errno and returns -1, as the system calls do.
    int fail(int error)
    {
        errno = error;
        return -1;
    }
    static const FakeFormat *find(const FakeNode &node, std::uint32_t fourcc)
    {
        for (const auto &format : node.formats) {
            if (format.fourcc == fourcc)
                return &format;
        }
        return nullptr;
    }
    static const FakeSize *findSize(const FakeFormat &format, std::uint32_t width, std::uint32_t height)
    {
        for (const auto &size : format.sizes) {
            if (size.width == width && size.height == height)
                return &size;
        }
        return nullptr;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, FakeNode> nodes_;
    std::map<int, std::string> open_;
    int nextFd_ = 100;
    // Indexed by buffer index, with one set shared by all descriptors.
    std::vector<std::vector<std::uint8_t>> buffers_;
    // Indices queued by QBUF and not yet filled, oldest first.
    std::deque<std::uint32_t> queued_;
    // Filled buffers waiting for DQBUF, in the order they were filled.
    std::deque<v4l2_buffer> done_;
    bool streaming_ = false;
    bool vanished_ = false;
    std::uint32_t sequence_ = 0;
    int streamOns_ = 0;
    int dequeuesAfterVanish_ = 0;
    int interruptEveryMs_ = 0;
    int interruptedPolls_ = 0;
    v4l2_pix_format lastFormat_{};
    v4l2_fract lastTimePerFrame_{};
};

} // namespace tarnel::testing
