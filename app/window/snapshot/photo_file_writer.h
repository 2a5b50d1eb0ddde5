#pragma once
// Saves a photo under its final name without ever showing a partial file there: the picture
// is encoded in memory, written to a new hidden temporary file in the same folder (an
// unpredictable name, created exclusively: hidden_temporary_files.h), synced to the disk and
// renamed over the final name in one step; a link planted at the final name is replaced, never
// written through. A name that exists already (a second
// photo in the same millisecond) is replaced, atomically. On any failure the temporary file
// is removed again.
//
// Threads: any; the file system seam is the recorder's (app/camera/recording/movie_file.h),
// so tests play a full disk or a refused folder the same way.

#include "app/camera/recording/movie_file.h"
#include "app/window/snapshot/photo_encoding.h"

#include <QString>
#include <optional>
#include <string>

namespace tarnel
{

// A failure of a photo writer, in the error domain "Tarnel":
// 1 "Cannot create JPEG destination", 2 "Cannot write JPEG",
// 3 "Cannot create PNG destination", 4 "Cannot write PNG".
struct PhotoWriteError {
    static constexpr const char *domain = "Tarnel";
    int code = 0;
    QString description() const;
    // The description in the current language, for the user.
    QString localizedDescription() const;
    bool operator==(const PhotoWriteError &) const = default;
};

PhotoWriteError cannotCreateDestination(PhotoFormat format);
PhotoWriteError cannotWrite(PhotoFormat format);

// Encodes the picture and stores it at `path` as above; none on success.
std::optional<PhotoWriteError> savePhoto(const SnapshotPicture &picture, PhotoFormat format,
                                         const std::string &path, MovieFileSystem &files);

// The same for bytes already encoded.
std::optional<PhotoWriteError> writeFileAtomically(const std::vector<std::uint8_t> &bytes, PhotoFormat format,
                                                   const std::string &path, MovieFileSystem &files);

} // namespace tarnel
