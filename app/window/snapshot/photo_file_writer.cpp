/*
 * Maps the four photo error codes to texts and writes encoded bytes under their final name.
 * savePhoto picks the encoder by format and passes the bytes to writeFileAtomically. That function
 * writes, syncs and closes a temporary file through the MovieFileSystem, then renames it over the
 * path.
 */
#include "app/window/snapshot/photo_file_writer.h"

#include "app/core/hidden_temporary_files.h"
#include "app/core/localization.h"

namespace tarnel
{

namespace
{

// The description of each code, in its two source languages.
struct CodeText {
    int code;
    const char *zh;
    const char *en;
};

// Codes 1 and 3 are creation failures, 2 and 4 write failures; cannotCreateDestination and
// cannotWrite choose between each pair by format.
constexpr CodeText codeTexts[] = {
    {1, "无法创建 JPEG 文件", "Cannot create JPEG destination"},
    {2, "无法写入 JPEG", "Cannot write JPEG"},
    {3, "无法创建 PNG 文件", "Cannot create PNG destination"},
    {4, "无法写入 PNG", "Cannot write PNG"},
};

const CodeText *codeTextFor(int code)
{
    for (const CodeText &text : codeTexts) {
        if (text.code == code)
            return &text;
    }
    return nullptr;
}

} // namespace

QString PhotoWriteError::description() const
{
    const CodeText *text = codeTextFor(code);
    // A code not in the table, such as the default 0, reads as "Unknown error" in both
    // descriptions.
    return text ? QString::fromUtf8(text->en) : QStringLiteral("Unknown error");
}

QString PhotoWriteError::localizedDescription() const
{
    const CodeText *text = codeTextFor(code);
    return text ? localized(QString::fromUtf8(text->zh), QString::fromUtf8(text->en)) : description();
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
    // Any failure, the rename included, removes the temporary file and reports cannotWrite; an
    // encoder failure in savePhoto reports that same code.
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
