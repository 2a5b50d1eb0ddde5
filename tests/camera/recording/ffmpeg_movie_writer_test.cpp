#include "app/camera/recording/ffmpeg_movie_writer.h"
#include "app/core/hidden_temporary_files.h"

#include "fake_movie_file_system.h"
#include "movie_probe.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

// libx264 keeps a few parameter strings when it refuses to open (the refused-size case below);
// that leak is the library's, not ours. Read by LeakSanitizer in sanitizer builds only.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libx264.so\n";
}

namespace tarnel
{
namespace
{

namespace fs = std::filesystem;
constexpr std::int64_t frameNs = 33'333'333; // 30 frames per second

class FfmpegMovieWriterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder_ =
            fs::temp_directory_path() / ("tarnel-writer-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    MovieWriterSettings settingsFor(const std::string &name, MovieSize size)
    {
        MovieWriterSettings settings;
        settings.path = (folder_ / name).string();
        settings.container = movieContainerForPath(settings.path);
        settings.size = size;
        settings.averageBitRate = movieAverageBitRate(size.width, size.height);
        return settings;
    }

    // Writes `count` moving frames at the given time stamps; answers the first append error.
    std::optional<MovieWriteError> writeFrames(MovieWriter &writer, MovieSize size,
                                               const std::vector<std::int64_t> &times)
    {
        for (std::size_t i = 0; i < times.size(); ++i)
            if (auto error =
                    writer.append(test::makeMovingPicture(size.width, size.height, int(i)), times[i]))
                return error;
        return std::nullopt;
    }

    static std::vector<std::int64_t> evenTimes(int count, std::int64_t startNs = 5'000'000'000)
    {
        std::vector<std::int64_t> times;
        for (int i = 0; i < count; ++i)
            times.push_back(startNs + i * frameNs);
        return times;
    }

    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    test::FakeMovieFileSystem fileSystem_;
};

TEST_F(FfmpegMovieWriterTest, FinishedMovieIsPlainHighProfileH264WithEveryFrame)
{
    struct Case {
        const char *name;
        MovieSize size;
        const char *brand;
    } cases[] = {
        {"a.mov", {320, 240}, "qt  "},
        {"b.MP4", {240, 320}, "isom"},
        {"c.mkv", {160, 96}, "qt  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MovieWriterOpenResult opened = openFfmpegMovieWriter(settingsFor(c.name, c.size), fileSystem_);
        ASSERT_TRUE(opened.writer) << opened.error.detail;
        ASSERT_FALSE(writeFrames(*opened.writer, c.size, evenTimes(45)));
        ASSERT_FALSE(opened.writer->finish().error);

        auto probe = test::probeMovie((folder_ / c.name).string());
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->majorBrand, c.brand);
        EXPECT_EQ(probe->codecName, "h264");
        EXPECT_EQ(probe->profile, 100); // High
        EXPECT_EQ(probe->width, c.size.width);
        EXPECT_EQ(probe->height, c.size.height);
        EXPECT_EQ(probe->pictures.size(), 45u);
        EXPECT_NEAR(probe->durationSeconds, 1.5, 0.05);
        // An ordinary movie: one index, no fragments.
        EXPECT_EQ(std::count(probe->topLevelBoxes.begin(), probe->topLevelBoxes.end(), "moof"), 0);
        EXPECT_EQ(std::count(probe->topLevelBoxes.begin(), probe->topLevelBoxes.end(), "moov"), 1);
    }
    // Nothing but the movies is left in the folder.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"a.mov", "b.MP4", "c.mkv"}));
}

TEST_F(FfmpegMovieWriterTest, CameraTimeStampsRuleTimingAndKeyFramesComeEverySecond)
{
    MovieSize size{160, 96};
    MovieWriterOpenResult opened = openFfmpegMovieWriter(settingsFor("gaps.mov", size), fileSystem_);
    ASSERT_TRUE(opened.writer);
    // 2.5 s at 25 fps with a dropped stretch from 0.5 s to 1.2 s, and one repeated stamp.
    std::vector<std::int64_t> times;
    for (std::int64_t t = 0; t < 2'500'000'000; t += 40'000'000)
        if (t < 500'000'000 || t >= 1'200'000'000)
            times.push_back(7'000'000'000 + t);
    times.insert(times.begin() + 3, times[2]);
    ASSERT_FALSE(writeFrames(*opened.writer, size, times));
    // Every completed fragment is pushed to the disk while recording, not only at the end.
    EXPECT_GE(fileSystem_.syncCount, 2);
    ASSERT_FALSE(opened.writer->finish().error);

    auto probe = test::probeMovie((folder_ / "gaps.mov").string());
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->pictures.size(), times.size() - 1); // the repeated stamp is left out
    EXPECT_NEAR(probe->pictures.front().ptsSeconds, 0.0, 0.001);
    EXPECT_NEAR(probe->pictures[12].ptsSeconds, 0.48, 0.001);
    EXPECT_NEAR(probe->pictures[13].ptsSeconds, 1.2, 0.001); // the gap stays a gap
    std::vector<double> keyTimes;
    for (const auto &picture : probe->pictures)
        if (picture.keyFrame)
            keyTimes.push_back(picture.ptsSeconds);
    ASSERT_GE(keyTimes.size(), 3u);
    EXPECT_NEAR(keyTimes[0], 0.0, 0.001);
    EXPECT_NEAR(keyTimes[1], 1.2, 0.001); // the first frame at least a second after the last key
    EXPECT_NEAR(keyTimes[2], 2.2, 0.001);
}

TEST_F(FfmpegMovieWriterTest, OpenFailuresNameTheirCause)
{
    struct Case {
        const char *what;
        int createError;
        std::string path;
        MovieSize size;
        MovieWriteFailure failure;
        const char *detailPart;
    } cases[] = {
        {"refused folder", EACCES, "x.mov", {160, 96}, MovieWriteFailure::FolderNotWritable, "not writable"},
        {"read-only volume", EROFS, "x.mov", {160, 96}, MovieWriteFailure::FolderNotWritable, "not writable"},
        {"full disk", ENOSPC, "x.mov", {160, 96}, MovieWriteFailure::DiskFull, "disk is full"},
        {"vanished folder", 0, "gone/x.mov", {160, 96}, MovieWriteFailure::FolderMissing, "does not exist"},
        {"refused size", 0, "x.mov", {32768, 32}, MovieWriteFailure::EncoderRefused, "encoder refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fileSystem_.createError = c.createError;
        MovieWriterOpenResult opened = openFfmpegMovieWriter(settingsFor(c.path, c.size), fileSystem_);
        EXPECT_FALSE(opened.writer);
        EXPECT_EQ(opened.error.failure, c.failure);
        EXPECT_NE(opened.error.detail.find(c.detailPart), std::string::npos) << opened.error.detail;
    }
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(FfmpegMovieWriterTest, FullDiskWhileRecordingFailsAndKeepsWhatWasWritten)
{
    MovieSize size{320, 240};
    MovieWriterOpenResult opened = openFfmpegMovieWriter(settingsFor("full.mov", size), fileSystem_);
    ASSERT_TRUE(opened.writer);
    // The first fragment is out once the key frame that closes it (the 31st) has left the
    // encoder, which holds one frame while its two frame threads work.
    ASSERT_FALSE(writeFrames(*opened.writer, size, evenTimes(32)));
    fileSystem_.bytesUntilDiskFull = 0;
    auto error = writeFrames(*opened.writer, size, evenTimes(60, 5'000'000'000 + 32 * frameNs));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, MovieWriteFailure::DiskFull);
    EXPECT_EQ(error->detail, "the disk is full");
    // Later appends and the finish report the same cause.
    EXPECT_EQ(opened.writer->append(test::makeMovingPicture(320, 240, 0), 99'000'000'000)->failure,
              MovieWriteFailure::DiskFull);
    EXPECT_EQ(opened.writer->finish().error->failure, MovieWriteFailure::DiskFull);
    auto probe = test::probeMovie((folder_ / "full.mov").string());
    ASSERT_TRUE(probe);
    EXPECT_GE(probe->pictures.size(), 30u);
}

TEST_F(FfmpegMovieWriterTest, FragmentedMovieStaysWhenTheOrdinaryCopyHasNoRoom)
{
    struct Case {
        const char *what;
        std::optional<std::int64_t> freeBytes; // unset: the real volume
        bool freeSpaceUnknown;
        std::int64_t copyBytes; // room for the copy's own file
        bool copyAttempted;
        bool keptFragmented;
    } cases[] = {
        {"room for the copy", std::nullopt, false, INT64_MAX, true, false},
        {"free space unknown", std::nullopt, true, INT64_MAX, true, false},
        // After a stop for low disk space: the copy would eat into what the stop left free.
        {"no room beside the headroom", plainMovieCopyHeadroomBytes + 1000, false, INT64_MAX, false, true},
        // Room was reported, but the disk fills up while copying.
        {"disk fills while copying", std::nullopt, false, 4096, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        test::FakeMovieFileSystem files;
        MovieSize size{160, 96};
        MovieWriterOpenResult opened = openFfmpegMovieWriter(settingsFor("keep.mp4", size), files);
        ASSERT_TRUE(opened.writer);
        ASSERT_FALSE(writeFrames(*opened.writer, size, evenTimes(60)));
        files.freeBytes = c.freeBytes;
        files.freeSpaceUnknown = c.freeSpaceUnknown;
        files.tightFileSuffix = movieRewriteTemporaryKind;
        files.tightFileBytes = c.copyBytes;
        MovieFinishOutcome outcome = opened.writer->finish();
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.keptFragmented, c.keptFragmented);
        EXPECT_EQ(files.temporariesCreated.size(), c.copyAttempted ? 1u : 0u);
        auto probe = test::probeMovie((folder_ / "keep.mp4").string());
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->pictures.size(), 60u);
        EXPECT_EQ(std::count(probe->topLevelBoxes.begin(), probe->topLevelBoxes.end(), "moof") > 0,
                  c.keptFragmented);
        EXPECT_EQ(folderEntries(), (std::vector<std::string>{"keep.mp4"}));
    }
}

// A folder others may write to: links planted at the final name or at the name earlier
// versions used for the copy must never be written through.
TEST_F(FfmpegMovieWriterTest, LinksPlantedInASharedFolderAreNeverFollowed)
{
    const fs::path victim = folder_ / "victim.txt";
    {
        std::ofstream(victim) << "precious";
    }
    auto victimText = [&] {
        std::ifstream in(victim);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    MovieSize size{160, 96};

    fs::create_symlink(victim, folder_ / "linked.mov");
    MovieWriterOpenResult refused = openFfmpegMovieWriter(settingsFor("linked.mov", size), fileSystem_);
    EXPECT_FALSE(refused.writer);

    fs::create_symlink(victim, folder_ / ".movie.mov.finishing");
    MovieWriterOpenResult opened = openFfmpegMovieWriter(settingsFor("movie.mov", size), fileSystem_);
    ASSERT_TRUE(opened.writer);
    ASSERT_FALSE(writeFrames(*opened.writer, size, evenTimes(45)));
    MovieFinishOutcome outcome = opened.writer->finish();
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(outcome.keptFragmented);
    ASSERT_EQ(fileSystem_.temporariesCreated.size(), 1u);
    EXPECT_EQ(fileSystem_.temporariesCreated[0].find(".movie.mov.finishing"), std::string::npos);

    EXPECT_EQ(victimText(), "precious");
    EXPECT_TRUE(fs::is_symlink(folder_ / ".movie.mov.finishing"));
    auto probe = test::probeMovie((folder_ / "movie.mov").string());
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->pictures.size(), 45u);
    EXPECT_EQ(std::count(probe->topLevelBoxes.begin(), probe->topLevelBoxes.end(), "moof"), 0);
}

// A child process records and is killed with SIGKILL mid-stream; the file it leaves must play.
TEST_F(FfmpegMovieWriterTest, MovieSurvivesSigkillWhileRecording)
{
    std::string path = (folder_ / "killed.mov").string();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        auto fileSystem = makePosixMovieFileSystem();
        MovieWriterSettings settings = settingsFor("killed.mov", {320, 240});
        MovieWriterOpenResult opened = openFfmpegMovieWriter(settings, *fileSystem);
        if (!opened.writer)
            ::_exit(1);
        for (int i = 0;; ++i) {
            if (opened.writer->append(test::makeMovingPicture(320, 240, i), i * frameNs))
                ::_exit(2);
            if (i == 90) { // three seconds recorded
                char byte = 1;
                if (::write(ready[1], &byte, 1) != 1)
                    ::_exit(3);
            }
            ::usleep(1000);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the recording child died early";
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto probe = test::probeMovie(path);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->codecName, "h264");
    ASSERT_GE(probe->pictures.size(), 30u);
    EXPECT_GE(probe->pictures.back().ptsSeconds, 1.0);
}

} // namespace
} // namespace tarnel
