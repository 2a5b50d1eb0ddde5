/*
 * Tests where captures are saved, each inside the throw-away home of UserHomeTest. They cover
 * which candidate folders exist and get created, and the Pictures folder taken from
 * user-dirs.dirs. They also check that the write test accepts or refuses folders without leaving
 * anything behind, and the choice between the saved folder, Pictures and the data fallback,
 * together with what ends up stored. Free space comes from a probe that is only asked once the
 * folder can be created.
 */
#include "app/core/settings.h"
#include "user_home_fixture.h"

#include <QDirIterator>
#include <unistd.h>

namespace tarnel
{
namespace
{

using SaveFolders = testing::UserHomeTest;

// The probe files' names start with a dot, so Hidden is needed for them to be listed.
QStringList leftoverProbeFiles(const QString &folder)
{
    return QDir(folder).entryList({".tarnel-write-test-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

TEST_F(SaveFolders, CandidateFoldersAreCreatedUnderTheUserFolders)
{
    EXPECT_EQ(appSupportURL(), path("data/TARNEL"));
    EXPECT_EQ(defaultOutputURL(), picturesFolder());
    EXPECT_EQ(fallbackOutputURL(), fallbackFolder());
    // The calls above must have created all three folders.
    for (const QString &folder : {path("data/TARNEL"), picturesFolder(), fallbackFolder()})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}

TEST_F(SaveFolders, PicturesFolderFollowsUserDirs)
{
    // user-dirs.dirs is read from XDG_CONFIG_HOME, which the fixture points into the temporary
    // home, and $HOME expands to that home too.
    QDir().mkpath(path("config"));
    QFile dirs(path("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();
    EXPECT_EQ(defaultOutputURL(), path("Bilder/TARNEL"));
}

TEST_F(SaveFolders, WriteTestAcceptsFoldersItCanWriteAndLeavesNothingBehind)
{
    QDir().mkpath(path("existing"));
    // The second folder does not exist yet and is three levels deep. The write test must create it
    // and afterwards leave both folders empty.
    for (const QString &folder : {path("existing"), path("missing/nested/deep")}) {
        EXPECT_TRUE(isWritableOutputDirectory(folder)) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{});
    }
}

TEST_F(SaveFolders, WriteTestRejectsWhatIsNoUsableFolder)
{
    placeFile("blocker", "keep me");
    // Refused: a file, a path below a file, a relative path and the empty string.
    const QStringList unusable = {path("blocker"), path("blocker/below"), "relative/folder", ""};
    for (const QString &folder : unusable)
        EXPECT_FALSE(isWritableOutputDirectory(folder)) << folder.toStdString();

    // The write test must not overwrite a file that stands where a folder was expected.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), "keep me");
}

TEST_F(SaveFolders, WriteTestRejectsReadOnlyFolder)
{
    // Root ignores the owner's missing write permission, so the refusal cannot be seen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the file-in-the-way cases cover the refusal";
    QDir().mkpath(path("readonly"));
    // Read and execute only: the folder can be listed, but nothing can be created in it.
    QFile::setPermissions(path("readonly"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(isWritableOutputDirectory(path("readonly")));
    EXPECT_EQ(leftoverProbeFiles(path("readonly")), QStringList{});
    // Write permission is given back so QTemporaryDir can delete the tree.
    QFile::setPermissions(path("readonly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SaveFolders, NoSettingsSaveIntoThePicturesFolder)
{
    // With nothing saved, the Pictures folder is returned and created, but the key stays
    // unwritten.
    EXPECT_EQ(safeOutputURLFromSavedOrDefault(), picturesFolder());
    EXPECT_TRUE(QFileInfo(picturesFolder()).isDir());
    EXPECT_FALSE(stored(outputFolderDefaultsKey).isValid());
    EXPECT_EQ(savedOutputURL(), picturesFolder());
}

TEST_F(SaveFolders, UsableSavedFolderIsKept)
{
    // The chosen folder does not exist beforehand. It is returned, and the stored value stays as
    // it was.
    store(outputFolderDefaultsKey, path("chosen"));
    EXPECT_EQ(safeOutputURLFromSavedOrDefault(), path("chosen"));
    EXPECT_EQ(stored(outputFolderDefaultsKey).toString(), path("chosen"));
}

TEST_F(SaveFolders, UnusableSavedFolderFallsBackToPicturesAndForgetsTheKey)
{
    placeFile("drive");
    // A vanished volume (nothing can be created below a file) and a file at the saved path.
    for (const QString &saved : {path("drive/Captures"), path("drive")}) {
        store(outputFolderDefaultsKey, saved);
        EXPECT_EQ(safeOutputURLFromSavedOrDefault(), picturesFolder()) << saved.toStdString();
        // An unusable saved folder is removed from the settings, not replaced with Pictures.
        EXPECT_FALSE(stored(outputFolderDefaultsKey).isValid());
    }
    // The file at the saved path is left as it was.
    EXPECT_TRUE(QFileInfo(path("drive")).isFile());
}

TEST_F(SaveFolders, UnwritablePicturesFolderUsesAndStoresTheFallback)
{
    // A file named Pictures blocks Pictures/TARNEL, and the empty saved value is unusable, so the
    // fallback is returned and stored.
    placeFile("Pictures");
    store(outputFolderDefaultsKey, "");
    EXPECT_EQ(safeOutputURLFromSavedOrDefault(), fallbackFolder());
    EXPECT_EQ(stored(outputFolderDefaultsKey).toString(), fallbackFolder());
}

TEST_F(SaveFolders, WhenNothingIsWritableTheFallbackIsReturnedButNotStored)
{
    // Files in the way of both Pictures and data make every candidate unusable. The fallback is
    // still returned, but nothing is stored.
    placeFile("Pictures");
    placeFile("data");
    EXPECT_EQ(safeOutputURLFromSavedOrDefault(), fallbackFolder());
    EXPECT_FALSE(stored(outputFolderDefaultsKey).isValid());
}

TEST_F(SaveFolders, FreeSpaceComesFromTheProbeOnceTheFolderExists)
{
    // The fake reports 5'000'000'000 bytes for any path, apart from the two paths given their own
    // answers.
    FakeFreeSpaceProbe probe;
    probe.setAvailableBytes(5'000'000'000);
    probe.setAvailableBytes(path("full"), 0);
    probe.setAvailableBytes(path("unknown"), std::nullopt);
    EXPECT_EQ(availableDiskSpaceBytes(path("some/new/folder"), probe), 5'000'000'000);
    // The folder was created before the probe was asked.
    EXPECT_TRUE(QFileInfo(path("some/new/folder")).isDir());
    EXPECT_EQ(availableDiskSpaceBytes(path("full"), probe), 0);
    EXPECT_EQ(availableDiskSpaceBytes(path("unknown"), probe), std::nullopt);

    placeFile("blocker");
    // A folder that cannot be created gives no answer, even though the probe's default is known.
    EXPECT_EQ(availableDiskSpaceBytes(path("blocker/below"), probe), std::nullopt);
}

TEST_F(SaveFolders, RealVolumeReportsSpaceForAnExistingFolderOnly)
{
    // Without a probe argument the real volume is asked. The folder does not exist beforehand, so
    // a value here means it was created.
    const auto space = availableDiskSpaceBytes(path("real"));
    ASSERT_TRUE(space.has_value());
    EXPECT_GE(*space, 0);
    // Asked directly, the statvfs probe gives no answer for a path that does not exist.
    EXPECT_EQ(StatvfsFreeSpaceProbe().availableBytes(path("not/there")), std::nullopt);
}

} // namespace
} // namespace tarnel
