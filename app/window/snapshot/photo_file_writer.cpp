#include "app/window/snapshot/photo_file_writer.h"

#include <QRandomGenerator>
#include <filesystem>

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

std::string temporaryPhotoPath(const std::string &path)
{
    const std::filesystem::path target(path);
    const QString tag = QString::number(QRandomGenerator::global()->generate64(), 36);
    const std::string name = "." + target.filename().string() + "." + tag.toStdString() + ".tmp";
    return (target.parent_path() / name).string();
}

std::optional<PhotoWriteError> writeFileAtomically(const std::vector<std::uint8_t> &bytes, PhotoFormat format,
                                                   const std::string &path, MovieFileSystem &files)
{
    const std::string temporary = temporaryPhotoPath(path);
    MovieFileOpenResult opened = files.create(temporary);
    if (!opened.file)
        return cannotCreateDestination(format);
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
