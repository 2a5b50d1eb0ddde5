#pragma once
// Where movie bytes go. The muxer writes through a MovieFile (sequential writes, seeks, a sync
// to the disk) and reads it back through the same descriptor; MovieFileSystem creates, renames
// and removes them and tells the free space. The real implementation is plain POSIX file I/O
// (posix_movie_file_system.cpp); tests substitute one that fails on purpose (a full disk, a
// refused folder). Errors are errno values kept as results.
//
// Save folders may be shared (a lab's group-writable folder): nothing is ever created through
// a symbolic link, and temporaries get unpredictable names that are created exclusively.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarnel
{

class MovieFile
{
  public:
    virtual ~MovieFile() = default;
    // Writes all bytes; 0 on success, else an errno value.
    virtual int write(const std::uint8_t *data, std::size_t size) = 0;
    // Reads up to `size` bytes at the current position: the count (0 at the end) or a negative
    // errno.
    virtual std::int64_t read(std::uint8_t *data, std::size_t size) = 0;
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
    int error = 0;    // errno when file is null
    std::string path; // where the file was created (the chosen name of a temporary)
};

class MovieFileSystem
{
  public:
    virtual ~MovieFileSystem() = default;
    // Creates (or truncates) a file for writing and reading; a symbolic link at `path` is
    // refused (ELOOP), never followed.
    virtual MovieFileOpenResult create(const std::string &path) = 0;
    // Creates a new hidden temporary beside `finalPath`, of the given kind
    // (hidden_temporary_files.h), under a fresh unpredictable name and only if nothing, not
    // even a link, is there yet.
    virtual MovieFileOpenResult createTemporary(const std::string &finalPath, const char *kind) = 0;
    // Replaces `to` by `from` in one step; 0 or an errno value.
    virtual int rename(const std::string &from, const std::string &to) = 0;
    // 0, or an errno value (ENOENT when nothing was there).
    virtual int remove(const std::string &path) = 0;
    // Bytes the user may still write on the volume holding `folder`; none when unknown.
    virtual std::optional<std::int64_t> availableBytes(const std::string &folder) = 0;
};

// The real file system.
std::unique_ptr<MovieFileSystem> makePosixMovieFileSystem();

} // namespace tarnel
