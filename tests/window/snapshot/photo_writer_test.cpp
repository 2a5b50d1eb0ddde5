// Photo files: PNG is lossless, JPEG decodes to the picture, and every failure leaves neither a
// partial file under the final name nor a temporary file beside it.

#include "app/core/hidden_temporary_files.h"
#include "app/core/settings.h"
#include "app/window/snapshot/photo_file_writer.h"
#include "tests/camera/recording/fake_movie_file_system.h"
#include "tests/support/numbered_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

using test::numberedImage;

SnapshotPicture rgbPicture(int width, int height)
{
    // The planes pointer is null, so this picture is carried only by its RGB image.
    return SnapshotPicture{nullptr, true, numberedImage(width, height)};
}

// Pixels that do not compress, so the file is about as large as the picture.
SnapshotPicture noisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same noise, and so about the same file size, on every run.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate());
    return SnapshotPicture{nullptr, true, image};
}

QStringList filesIn(const QString &folder)
{
    // Hidden entries are listed too, so a dot-named temporary left beside a photo would make the
    // comparisons fail.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(PhotoEncoding, PngIsLosslessAndJpegDecodesToThePicture)
{
    const SnapshotPicture picture = rgbPicture(333, 201);
    const auto png = encodePng(picture);
    ASSERT_TRUE(png);
    // The decoded PNG is converted to RGB32 so it can compare equal, pixel for pixel, with the
    // source image.
    const QImage decodedPng = QImage::fromData(png->data(), int(png->size()), "PNG");
    EXPECT_EQ(decodedPng.convertToFormat(QImage::Format_RGB32), picture.rgb);

    // A camera picture in I420: the PNG holds exactly its RGB form.
    auto planes = std::make_shared<I420Image>(64, 32);
    // The luma ramps by 5 per pixel and wraps at 256 through the uint8_t cast, which gives varied
    // rows.
    for (int i = 0; i < 64 * 32; ++i)
        planes->y()[i] = std::uint8_t(i * 5);
    // This is 2 × 32 × 16 = 1024 bytes, the size of both 32 × 16 chroma planes of a 64 × 32
    // picture together, all set to 100.
    std::fill(planes->u(), planes->u() + 2 * 32 * 16, 100);
    const SnapshotPicture camera{planes, true, {}};
    const auto cameraPng = encodePng(camera);
    ASSERT_TRUE(cameraPng);
    const QImage fromPng = QImage::fromData(cameraPng->data(), int(cameraPng->size()), "PNG")
                               .convertToFormat(QImage::Format_RGB888);
    // pictureToRgb24 yields tightly packed rows of 64 × 3 = 192 bytes. Each row is compared with
    // the matching decoded scanline.
    const std::vector<std::uint8_t> rgb = pictureToRgb24(camera);
    for (int y = 0; y < 32; ++y)
        ASSERT_EQ(0, std::memcmp(fromPng.constScanLine(y), rgb.data() + y * 64 * 3, 64 * 3)) << "row " << y;

    // JPEG is lossy, so only the decoded size is checked, for both the RGB and the I420 source.
    for (const SnapshotPicture &source : {picture, camera}) {
        const auto jpeg = encodeJpeg(source);
        ASSERT_TRUE(jpeg);
        const QImage decoded = QImage::fromData(jpeg->data(), int(jpeg->size()), "JPEG");
        EXPECT_EQ(decoded.size(), QSize(source.width(), source.height()));
    }
    // An empty picture produces no encoded bytes in either format.
    EXPECT_FALSE(encodeJpeg(SnapshotPicture{}));
    EXPECT_FALSE(encodePng(SnapshotPicture{}));
}

TEST(PhotoWriteError, DomainCodesAndTexts)
{
    EXPECT_STREQ(PhotoWriteError::domain, "Tarnel");
    // Codes run by format, then by stage: JPEG is 1 to create and 2 to write, PNG is 3 to create
    // and 4 to write.
    EXPECT_EQ(cannotCreateDestination(PhotoFormat::Jpeg).code, 1);
    EXPECT_EQ(cannotWrite(PhotoFormat::Jpeg).code, 2);
    EXPECT_EQ(cannotCreateDestination(PhotoFormat::Png).code, 3);
    EXPECT_EQ(cannotWrite(PhotoFormat::Png).code, 4);
    EXPECT_EQ(PhotoWriteError{1}.description(), "Cannot create JPEG destination");
    EXPECT_EQ(PhotoWriteError{2}.description(), "Cannot write JPEG");
    EXPECT_EQ(PhotoWriteError{3}.description(), "Cannot create PNG destination");
    EXPECT_EQ(PhotoWriteError{4}.description(), "Cannot write PNG");
    EXPECT_EQ(photoFormatForExtension("png"), PhotoFormat::Png);
    EXPECT_EQ(photoFormatForExtension("jpg"), PhotoFormat::Jpeg);
    // The match is case-sensitive, so "PNG" falls through to the JPEG default.
    EXPECT_EQ(photoFormatForExtension("PNG"), PhotoFormat::Jpeg); // callers pass the lower-cased extension
}

class PhotoFileTest : public ::testing::Test
{
  protected:
    std::string target(const QString &name) const
    {
        // savePhoto takes a std::string path, so the Qt path is turned into its local file-system
        // bytes.
        return QFile::encodeName(dir.filePath(name)).toStdString();
    }
    QTemporaryDir dir;
    test::FakeMovieFileSystem files;
};

TEST_F(PhotoFileTest, WritesUnderTheFinalNameAndReplacesASameMillisecondPhoto)
{
    // Names are stamped to the millisecond, so two saves in the same millisecond collide on this
    // one name.
    const std::string path = target("2026-12-05-143005-042.jpg");
    ASSERT_FALSE(savePhoto(rgbPicture(40, 30), PhotoFormat::Jpeg, path, files));
    // The second save is twice the size of the first. That lets the size check below tell which
    // file survived the replacement.
    ASSERT_FALSE(savePhoto(rgbPicture(80, 60), PhotoFormat::Jpeg, path, files));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"2026-12-05-143005-042.jpg"});
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(80, 60)); // the second one
    EXPECT_GE(files.syncCount.load(), 2);                                  // synced before each rename
}

// A folder others may write to: the temporary gets a fresh owner-tagged name, created only
// where nothing is, and a link planted at the final name is replaced, never written through.
TEST_F(PhotoFileTest, LinksPlantedInASharedFolderAreNeverWrittenThrough)
{
    QFile victim(dir.filePath("victim.txt"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("precious");
    victim.close();
    const std::string path = target("2026-12-05-143005-042.png");
    // A symlink at the final name points to victim.txt. A save that wrote through the link would
    // overwrite "precious".
    ASSERT_TRUE(QFile::link(victim.fileName(), QString::fromStdString(path)));

    ASSERT_FALSE(savePhoto(rgbPicture(40, 30), PhotoFormat::Png, path, files));
    ASSERT_EQ(files.temporariesCreated.size(), 1u);
    const std::string temporaryName = std::filesystem::path(files.temporariesCreated[0]).filename().string();
    // The owner is parsed back out of the temporary's file name, and it must carry this process's
    // pid.
    const auto owner = temporaryOwnerOf(temporaryName);
    ASSERT_TRUE(owner) << temporaryName;
    EXPECT_EQ(owner->pid, ::getpid());

    EXPECT_FALSE(QFileInfo(QString::fromStdString(path)).isSymLink());
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(40, 30));
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("precious"));
}

TEST_F(PhotoFileTest, FailuresLeaveNothingBehind)
{
    struct Case {
        const char *name;
        QString relativePath;
        PhotoFormat format;
        int createError;
        std::int64_t bytesUntilFull;
        int expectedCode;
    } cases[] = {
        {"vanished folder", "gone/a.jpg", PhotoFormat::Jpeg, 0, INT64_MAX, 1},
        {"folder path is a file", "file/a.png", PhotoFormat::Png, 0, INT64_MAX, 3},
        {"folder refuses files", "a.png", PhotoFormat::Png, EACCES, INT64_MAX, 3},
        {"disk fills up", "a.jpg", PhotoFormat::Jpeg, 0, 1000, 2},
        {"disk full", "a.png", PhotoFormat::Png, 0, 0, 4},
    };
    // A plain file named "file" makes "file/a.png" impossible to create. It is also the only entry
    // that every case expects to remain.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the fake's create error and write budget. INT64_MAX never runs out, 1000
        // bytes lets a JPEG start and then fail, and 0 fails on the first write.
        files.createError = c.createError;
        files.bytesUntilDiskFull = c.bytesUntilFull;
        const auto error = savePhoto(rgbPicture(200, 100), c.format, target(c.relativePath), files);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.expectedCode);
        // Whatever stage failed, neither the photo nor its temporary may remain.
        EXPECT_EQ(filesIn(dir.path()), QStringList{"file"});
    }
}

// Real kernel file systems for the two failures a seam could get wrong: a full volume and a
// read-only one. Mounting needs root; elsewhere these are skipped.
class MountedVolumeTest : public ::testing::Test
{
  protected:
    bool mountTmpfs(unsigned long flags, const char *options)
    {
        // mount needs root. On failure this returns false and the test skips itself.
        if (::mount("tarnel-test", mountPoint.path().toLocal8Bit().constData(), "tmpfs", flags, options) != 0)
            return false;
        mounted = true;
        return true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(mountPoint.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    std::string target(const char *name) const
    {
        return QFile::encodeName(QDir(mountPoint.path()).filePath(name)).toStdString();
    }
    QTemporaryDir mountPoint;
    bool mounted = false;
    // This is the real POSIX file system rather than the fake, so the kernel produces the
    // failures.
    std::unique_ptr<MovieFileSystem> files = makePosixMovieFileSystem();
};

TEST_F(MountedVolumeTest, FullVolume)
{
    if (!mountTmpfs(0, "size=64k"))
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // 300 × 300 noise is about 270 000 bytes of RGB that barely compresses, far beyond the 64 KiB
    // volume. The write fails with code 4, and the partial temporary must be removed.
    const auto error = savePhoto(noisePicture(300, 300), PhotoFormat::Png, target("a.png"), *files);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 4);
    EXPECT_TRUE(filesIn(mountPoint.path()).isEmpty());
}

TEST_F(MountedVolumeTest, ReadOnlyVolume)
{
    if (!mountTmpfs(MS_RDONLY, "size=64k"))
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const auto error = savePhoto(rgbPicture(80, 60), PhotoFormat::Jpeg, target("a.jpg"), *files);
    ASSERT_TRUE(error);
    // On a read-only volume the temporary cannot even be created, which is code 1.
    EXPECT_EQ(error->code, 1);
    EXPECT_FALSE(isWritableOutputDirectory(mountPoint.path())); // the save-folder check agrees
}

TEST_F(MountedVolumeTest, SaveFolderCheckOnAFullVolume)
{
    if (!mountTmpfs(0, "size=8k"))
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // An empty 8 KiB volume counts as writable before it is filled.
    EXPECT_TRUE(isWritableOutputDirectory(mountPoint.path()));
    QFile filler(QDir(mountPoint.path()).filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // The loop writes 4 KiB blocks until a write or a flush fails, which leaves the volume full.
    while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
    }
    filler.close();
    EXPECT_FALSE(isWritableOutputDirectory(mountPoint.path()));
    // The writability check leaves no probe file behind.
    EXPECT_EQ(filesIn(mountPoint.path()), QStringList{"filler"});
}

} // namespace
} // namespace tarnel
