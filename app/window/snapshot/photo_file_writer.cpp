#include "app/window/snapshot/photo_file_writer.h"

#include "app/core/hidden_temporary_files.h"

namespace tarnel
{

QString PhotoWriteError::description() const
{
    switch (code) {
    case 1:
        return QStringLiteral("Cannot create JPEG destination");
    case 2:
        return QStringLiteral("Cannot write JPEG");
    case 3:
        return QStringLiteral("Cannot create PNG destination");
    case 4:
        return QStringLiteral("Cannot write PNG");
    default:
        return QStringLiteral("Unknown error");
    }
}

PhotoWriteError cannotCreateDestination(PhotoFormat format)
{
    return PhotoWriteError{format == PhotoFormat::Jpeg ? 1 : 3};
}

PhotoWriteError cannotWrite(PhotoFormat format)
{
    return PhotoWriteError{format == PhotoFormat::Jpeg ? 2 : 4};
}

std::optional<PhotoWriteError> writeFileAtomically(const std::vector<std::uint8_t> &bytes, PhotoFormat format,
                                                   const std::string &path, MovieFileSystem &files)
{
    MovieFileOpenResult opened = files.createTemporary(path, photoTemporaryKind);
    if (!opened.file)
        return cannotCreateDestination(format);
    const std::string temporary = opened.path;
    // The data reaches the disk before the rename makes it visible under the final name.
    int error = opened.file->write(bytes.data(), bytes.size());
    if (error == 0)
        error = opened.file->sync();
    const int closed = opened.file->close();
    if (error == 0)
        error = closed;
    if (error == 0)
        error = files.rename(temporary, path);
    if (error != 0) {
        files.remove(temporary);
        return cannotWrite(format);
    }
    return std::nullopt;
}

std::optional<PhotoWriteError> savePhoto(const SnapshotPicture &picture, PhotoFormat format,
                                         const std::string &path, MovieFileSystem &files)
{
    const std::optional<std::vector<std::uint8_t>> bytes =
        format == PhotoFormat::Png ? encodePng(picture) : encodeJpeg(picture);
    if (!bytes)
        return cannotWrite(format);
    return writeFileAtomically(*bytes, format, path, files);
}

} // namespace tarnel
