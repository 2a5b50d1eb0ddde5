/*
 * POSIX implementations of the movie file interfaces. PosixMovieFile wraps one descriptor with
 * EINTR-retrying read and write, lseek and fdatasync, plus a background syncer thread that
 * syncSoon() wakes and close() stops. PosixMovieFileSystem creates files, creates hidden temporary
 * files with O_EXCL, renames with a folder sync, removes files and asks the system free-space
 * probe for room. Errors come back as errno values, negated where the result is otherwise a byte
 * count or a position.
 */
#include "app/camera/recording/movie_file.h"

#include "app/core/free_space.h"
#include "app/core/hidden_temporary_files.h"

#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace tarnel
{
namespace
{

// Threads: used on one thread (the recording queue); syncSoon() hands fdatasync to a helper
// thread of its own, started on first use and joined by close().
class PosixMovieFile final : public MovieFile
{
  public:
    explicit PosixMovieFile(int fd) : fd_(fd) {}
    // Closing here joins the syncer thread before the members it uses are destroyed.
    ~PosixMovieFile() override { close(); }

    int write(const std::uint8_t *data, std::size_t size) override
    {
        // ::write may write fewer bytes than asked; the loop carries on from where it stopped
        // until everything is out.
        while (size > 0) {
            ssize_t written = ::write(fd_, data, size);
            if (written < 0) {
                // Interrupted by a signal: retry the same call.
                if (errno == EINTR)
                    continue;
                return errno;
            }
            data += written;
            size -= std::size_t(written);
        }
        return 0;
    }

    // Returns the byte count, 0 at end of file, or a negative errno; unlike write(), a short read
    // is returned as it is.
    std::int64_t read(std::uint8_t *data, std::size_t size) override
    {
        for (;;) {
            ssize_t got = ::read(fd_, data, size);
            if (got >= 0)
                return got;
            if (errno != EINTR)
                return -errno;
        }
    }

    std::int64_t seek(std::int64_t offset, int whence) override
    {
        off_t at = ::lseek(fd_, off_t(offset), whence);
        // Mirrors read(): the new offset, or a negative errno.
        return at < 0 ? -errno : std::int64_t(at);
    }

    int sync() override { return ::fdatasync(fd_) == 0 ? 0 : errno; }

    void syncSoon() override
    {
        {
            std::lock_guard lock(syncMutex_);
            // The flag is set under the lock before notifying, so a request is not lost when the
            // syncer is busy or not yet waiting; its wait predicate sees the flag.
            syncWanted_ = true;
        }
        // The thread starts on the first request. syncer_ is touched only by syncSoon() and
        // close(), both on the owning thread.
        if (!syncer_.joinable())
            syncer_ = std::thread([this] { runSyncer(); });
        syncChanged_.notify_one();
    }

    int close() override
    {
        // A second close, such as the destructor's after an explicit close(), does nothing and
        // returns 0.
        if (fd_ < 0)
            return 0;
        // The syncer must end before fd_ is closed, because it calls fdatasync on fd_ outside the
        // lock.
        if (syncer_.joinable()) {
            {
                std::lock_guard lock(syncMutex_);
                syncerStopping_ = true;
            }
            syncChanged_.notify_one();
            syncer_.join();
        }
        // A final synchronous sync reports any error a background sync dropped. A close error is
        // returned only when that sync succeeded.
        int result = sync();
        if (::close(fd_) != 0 && result == 0)
            result = errno;
        fd_ = -1;
        return result;
    }

  private:
    void runSyncer()
    {
        std::unique_lock lock(syncMutex_);
        for (;;) {
            // Stopping wins over a pending request; the sync close() does next covers it. Several
            // requests made while a sync runs collapse into one more fdatasync.
            syncChanged_.wait(lock, [this] { return syncWanted_ || syncerStopping_; });
            if (syncerStopping_)
                return;
            syncWanted_ = false;
            // Unlocked during fdatasync so syncSoon() can record another request without waiting
            // for the disk.
            lock.unlock();
            ::fdatasync(fd_); // a failure here shows again in close()'s own sync
            lock.lock();
        }
    }

    int fd_; // changed only by close(), after the syncer has ended
    std::thread syncer_;
    std::mutex syncMutex_; // guards syncWanted_, syncerStopping_
    std::condition_variable syncChanged_;
    bool syncWanted_ = false;
    bool syncerStopping_ = false;
};

class PosixMovieFileSystem final : public MovieFileSystem
{
  public:
    MovieFileOpenResult create(const std::string &path) override
    {
        // O_TRUNC empties an existing file at the path; O_NOFOLLOW makes the open fail when the
        // path is a symbolic link.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return {nullptr, errno, path};
        return {std::make_unique<PosixMovieFile>(fd), 0, path};
    }

    MovieFileOpenResult createTemporary(const std::string &finalPath, const char *kind) override
    {
        // A clash with a fresh random name means someone is guessing: draw again, a few times.
        constexpr int attempts = 16;
        int error = EEXIST;
        // Only EEXIST draws a new name. Any other error ends the loop and is returned with an
        // empty path.
        for (int attempt = 0; attempt < attempts && error == EEXIST; ++attempt) {
            std::string path = hiddenTemporaryPathFor(finalPath, kind);
            // O_EXCL fails if the name already exists, so an existing file is never opened or
            // truncated.
            int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0)
                return {std::make_unique<PosixMovieFile>(fd), 0, path};
            error = errno;
        }
        return {nullptr, error, {}};
    }

    int rename(const std::string &from, const std::string &to) override
    {
        // On POSIX, rename replaces an existing `to` in one step.
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return errno;
        // The new name must survive a power cut as well as the data does.
        std::string folder = std::filesystem::path(to).parent_path().string();
        // An empty parent means a bare file name in the current folder. Failing to open or fsync
        // the folder is ignored, since the rename has already happened.
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        return 0;
    }

    int remove(const std::string &path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

    std::optional<std::int64_t> availableBytes(const std::string &folder) override
    {
        // QFile::decodeName turns the locally encoded path back into a QString for the probe.
        return systemFreeSpaceProbe().availableBytes(QFile::decodeName(folder.c_str()));
    }
};

} // namespace

std::unique_ptr<MovieFileSystem> makePosixMovieFileSystem()
{
    return std::make_unique<PosixMovieFileSystem>();
}

} // namespace tarnel
