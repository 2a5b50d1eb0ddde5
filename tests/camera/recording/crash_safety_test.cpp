// A recording cut off by SIGKILL leaves a playable movie holding all but the last second or so,
// and players are told its true length: FFmpeg (ffprobe) and GStreamer (gst-discoverer-1.0),
// which takes the length from the movie's header.

#include "movie_probe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

namespace fs = std::filesystem;

// What a command prints on its standard output; none when it cannot run or fails.
std::optional<std::string> outputOf(const std::string &command)
{
    FILE *pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    char buffer[512];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    return ::pclose(pipe) == 0 ? std::optional(output) : std::nullopt;
}

bool commandExists(const char *name)
{
    return outputOf(std::string("command -v ") + name).has_value();
}

std::optional<double> ffprobeSeconds(const std::string &path)
{
    auto output = outputOf("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
    if (!output || output->empty())
        return std::nullopt;
    return std::stod(*output);
}

// gst-discoverer-1.0 prints "Duration: H:MM:SS.nnnnnnnnn".
std::optional<double> gstreamerSeconds(const std::string &path)
{
    auto output = outputOf("gst-discoverer-1.0 '" + path + "'");
    std::smatch match;
    static const std::regex duration(R"(Duration: (\d+):(\d+):(\d+\.\d+))");
    if (!output || !std::regex_search(*output, match, duration))
        return std::nullopt;
    return std::stod(match[1]) * 3600 + std::stod(match[2]) * 60 + std::stod(match[3]);
}

// One recording killed after three seconds, shared by the checks below.
class CrashSafety : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        folder_ = fs::temp_directory_path() / ("tarnel-crash-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "killed.mov").string();

        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(TARNEL_CRASH_CHILD, TARNEL_CRASH_CHILD, path_.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE *lines = ::fdopen(out[0], "r");
        char line[64] = {};
        bool recorded = std::fgets(line, sizeof line, lines) != nullptr;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::fclose(lines);
        childLine_ = recorded ? line : "(the recording child ended early)";
        killed_ = WIFSIGNALED(status);
        probe_ = test::probeMovie(path_);
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    // The length of the media that survived: first picture to the end of the last.
    static double survivingSeconds()
    {
        const auto &pictures = probe_->pictures;
        return pictures.back().ptsSeconds - pictures.front().ptsSeconds + 1.0 / 30;
    }

    void SetUp() override
    {
        ASSERT_EQ(childLine_, "recording 3s\n");
        ASSERT_TRUE(killed_);
        ASSERT_TRUE(probe_) << "the killed recording does not open";
        ASSERT_FALSE(probe_->pictures.empty());
    }

    static inline fs::path folder_;
    static inline std::string path_;
    static inline std::string childLine_;
    static inline bool killed_ = false;
    static inline std::optional<test::MovieProbe> probe_;
};

TEST_F(CrashSafety, MovieOfAKilledRecordingPlays)
{
    EXPECT_EQ(probe_->codecName, "h264");
    EXPECT_EQ(probe_->width, 480); // turned a quarter
    EXPECT_EQ(probe_->height, 640);
    EXPECT_GE(survivingSeconds(), 1.5);
}

// Both readers give the length of what survived, give or take the fragment that was cut off
// (at most a second of media), and never the first fragment's second alone.
TEST_F(CrashSafety, PlayersTellTheKilledRecordingsLength)
{
    struct Reader {
        const char *name;
        const char *command;
        const char *package;
        std::optional<double> (*seconds)(const std::string &);
    } readers[] = {
        {"FFmpeg", "ffprobe", "ffmpeg", ffprobeSeconds},
        {"GStreamer", "gst-discoverer-1.0",
         "gstreamer1.0-plugins-base-apps, gstreamer1.0-plugins-good and gstreamer1.0-libav",
         gstreamerSeconds},
    };
    const double surviving = survivingSeconds();
    std::string skipped;
    for (const Reader &reader : readers) {
        SCOPED_TRACE(reader.name);
        if (!commandExists(reader.command)) {
            skipped += std::string(reader.command) + " is missing (install " + reader.package + "). ";
            continue;
        }
        std::optional<double> seconds = reader.seconds(path_);
        ASSERT_TRUE(seconds) << reader.command << " cannot read the killed recording";
        EXPECT_GE(*seconds, 1.5);
        EXPECT_NEAR(*seconds, surviving, 1.1);
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped << "Its length check was left out.";
}

} // namespace
} // namespace tarnel
