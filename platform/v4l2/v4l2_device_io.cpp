/*
 * Forwards each V4L2 device call to the system call of the same name. It adds O_CLOEXEC to every
 * open and repeats open and ioctl while a signal interrupts them. systemV4l2DeviceIo gives every
 * caller one shared instance.
 */
#include "platform/v4l2/v4l2_device_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tarnel
{

namespace
{

class SystemV4l2DeviceIo final : public V4l2DeviceIo
{
  public:
    int open(const char *path, int flags) override
    {
        int fd;
        // O_CLOEXEC keeps the camera fd out of any program this process execs.
        do
            fd = ::open(path, flags | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        return fd;
    }

    int close(int fd) override { return ::close(fd); } // never retried: the fd is gone either way

    int ioctl(int fd, unsigned long request, void *argument) override
    {
        int result;
        do
            result = ::ioctl(fd, request, argument);
        while (result < 0 && errno == EINTR);
        return result;
    }

    void *mmap(std::size_t length, int fd, off_t offset) override
    {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }

    int munmap(void *address, std::size_t length) override { return ::munmap(address, length); }

    int poll(pollfd *fds, nfds_t count, int timeoutMs) override { return ::poll(fds, count, timeoutMs); }
};

} // namespace

std::shared_ptr<V4l2DeviceIo> systemV4l2DeviceIo()
{
    // A function-local static is built once, thread-safely, on first use, and every caller then
    // shares that same instance.
    static const auto io = std::make_shared<SystemV4l2DeviceIo>();
    return io;
}

} // namespace tarnel
