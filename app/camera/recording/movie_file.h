#pragma once
// Where movie bytes go. The muxer writes through a MovieFile (sequential writes, seeks, a sync
// to the disk); MovieFileSystem creates, renames and removes them. The real implementation is
// plain POSIX file I/O (posix_movie_file_system.cpp); tests substitute one that fails on
// purpose (a full disk, a refused folder). Errors are errno values kept as results.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarnel
{

class MovieFile
{
  public:
    virtual ~MovieFile() = default;
    // Writes all bytes; 0 on success, else an errno value.
    virtual int write(const std::uint8_t *data, std::size_t size) = 0;
    // lseek semantics; a negative errno on failure.
    virtual std::int64_t seek(std::int64_t offset, int whence) = 0;
    // Pushes what was written so far to the disk, so a power cut cannot lose it.
    virtual int sync() = 0;
    // Starts the same without waiting for it (a slow card must not stall the recording);
    // close() waits for it.
    virtual void syncSoon() = 0;
    // Syncs and closes; 0 or an errno value.
    virtual int close() = 0;
};

struct MovieFileOpenResult {
    std::unique_ptr<MovieFile> file;
    int error = 0; // errno when file is null
};

class MovieFileSystem
{
  public:
    virtual ~MovieFileSystem() = default;
    // Creates (or truncates) a file for writing.
    virtual MovieFileOpenResult create(const std::string &path) = 0;
    // Replaces `to` by `from` in one step; 0 or an errno value.
    virtual int rename(const std::string &from, const std::string &to) = 0;
    // 0, or an errno value (ENOENT when nothing was there).
    virtual int remove(const std::string &path) = 0;
};

// The real file system.
std::unique_ptr<MovieFileSystem> makePosixMovieFileSystem();

} // namespace tarnel
