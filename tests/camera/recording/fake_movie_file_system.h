/*
 * Wraps the POSIX movie file system: every call goes on to it, and each file it opens is wrapped
 * in File, which charges each write against two byte budgets before passing it on. A test sets the
 * public fields before the recording starts. After that, writes and syncs change
 * bytesUntilDiskFull and syncCount, and createTemporary adds to temporariesCreated. Failed opens
 * come back unchanged, and a refused create returns no file, the errno and an empty path.
 */
#pragma once
// The file system with faults on demand: a refused create, a disk that fills up after a
// number of bytes, a scripted free space. Everything else goes to the real files, so the movie
// can still be read.

#include "app/camera/recording/movie_file.h"

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace tarnel::test
{

class FakeMovieFileSystem final : public MovieFileSystem
{
  public:
    int createError = 0;                         // errno for every create, 0: none
    std::int64_t bytesUntilDiskFull = INT64_MAX; // shared by all files
    std::string tightFileSuffix;                 // files ending so get only tightFileBytes
    std::int64_t tightFileBytes = 0;
    std::atomic<int> syncCount{0};
    std::optional<std::int64_t> freeBytes; // what availableBytes() answers; the real volume's when unset
    bool freeSpaceUnknown = false;         // availableBytes() cannot tell
    std::vector<std::string> temporariesCreated;

    // An injected createError refuses every create before the real file system is asked, so no
    // file is made on disk.
    MovieFileOpenResult create(const std::string &path) override
    {
        if (createError != 0)
            return {nullptr, createError, {}};
        return wrapped(real_->create(path));
    }
    MovieFileOpenResult createTemporary(const std::string &finalPath, const char *kind) override
    {
        if (createError != 0)
            return {nullptr, createError, {}};
        MovieFileOpenResult created = wrapped(real_->createTemporary(finalPath, kind));
        // Only temporaries that were really created are recorded, with the path the real file
        // system chose.
        if (created.file)
            temporariesCreated.push_back(created.path);
        return created;
    }
    int rename(const std::string &from, const std::string &to) override { return real_->rename(from, to); }
    int remove(const std::string &path) override { return real_->remove(path); }
    std::optional<std::int64_t> availableBytes(const std::string &folder) override
    {
        // freeSpaceUnknown wins over freeBytes, so a test can make the free space unknown without
        // clearing freeBytes.
        if (freeSpaceUnknown)
            return std::nullopt;
        return freeBytes ? freeBytes : real_->availableBytes(folder);
    }

  private:
    MovieFileOpenResult wrapped(MovieFileOpenResult real)
    {
        if (!real.file)
            return real;
        const std::string &path = real.path;
        // The file is tight when its path ends in the suffix; an empty suffix makes no file tight.
        // For example, suffix ".mov" with tightFileBytes 100 lets that file take 100 bytes, while
        // other files are limited only by the shared budget.
        bool tight =
            !tightFileSuffix.empty() && path.size() >= tightFileSuffix.size() &&
            path.compare(path.size() - tightFileSuffix.size(), tightFileSuffix.size(), tightFileSuffix) == 0;
        return {std::make_unique<File>(std::move(real.file), *this, tight ? tightFileBytes : INT64_MAX), 0,
                path};
    }

    class File final : public MovieFile
    {
      public:
        File(std::unique_ptr<MovieFile> real, FakeMovieFileSystem &owner, std::int64_t room)
            : real_(std::move(real)), owner_(owner), room_(room)
        {
        }
        int write(const std::uint8_t *data, std::size_t size) override
        {
            // A write larger than either budget is refused whole with ENOSPC, and nothing is
            // charged. For example, with 1000 bytes left, a 600-byte write passes and leaves 400,
            // and the next 600-byte write is refused.
            if (std::int64_t(size) > owner_.bytesUntilDiskFull || std::int64_t(size) > room_)
                return ENOSPC;
            // Both budgets are charged before the real write, so they shrink even if the real
            // write then fails.
            owner_.bytesUntilDiskFull -= std::int64_t(size);
            room_ -= std::int64_t(size);
            return real_->write(data, size);
        }
        std::int64_t read(std::uint8_t *data, std::size_t size) override { return real_->read(data, size); }
        std::int64_t seek(std::int64_t offset, int whence) override { return real_->seek(offset, whence); }
        int sync() override
        {
            ++owner_.syncCount;
            return real_->sync();
        }
        // Both sync and syncSoon add to syncCount, so the count does not show which of the two was
        // called.
        void syncSoon() override
        {
            ++owner_.syncCount;
            real_->syncSoon();
        }
        int close() override { return real_->close(); }

      private:
        std::unique_ptr<MovieFile> real_;
        FakeMovieFileSystem &owner_;
        std::int64_t room_;
    };

    // Made with the fake, so every call the fake passes on reaches real files that the test can
    // read afterwards.
    std::unique_ptr<MovieFileSystem> real_ = makePosixMovieFileSystem();
};

} // namespace tarnel::test
