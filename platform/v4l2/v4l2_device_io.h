#pragma once
// The raw calls a V4L2 camera is driven with, behind an interface so that a fake device can
// drive the real capture loop in tests. The system implementation is the code that ships.
// Each call follows its POSIX namesake: -1 (MAP_FAILED for mmap) with errno set on failure;
// calls interrupted by a signal are retried inside, except poll(), which answers -1 with
// EINTR as POSIX does: only its caller knows how much of its timeout is left.
//
// Threads: the system implementation is stateless and safe anywhere; a fake states its own.

#include <cstddef>
#include <memory>
#include <poll.h>
#include <sys/types.h>

namespace tarnel
{

class V4l2DeviceIo
{
  public:
    virtual ~V4l2DeviceIo() = default;
    virtual int open(const char *path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void *argument) = 0;
    virtual void *mmap(std::size_t length, int fd, off_t offset) = 0; // shared, read/write
    virtual int munmap(void *address, std::size_t length) = 0;
    virtual int poll(pollfd *fds, nfds_t count, int timeoutMs) = 0;
};

std::shared_ptr<V4l2DeviceIo> systemV4l2DeviceIo();

} // namespace tarnel
