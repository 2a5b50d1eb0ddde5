// A recording cut off by SIGKILL leaves a playable movie holding all but the last second or so.

#include "movie_probe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

namespace fs = std::filesystem;

// The child records and prints one line once it is under way. The parent kills it with SIGKILL as
// soon as that line arrives, and then checks what is on disk.
TEST(CrashSafety, MovieOfAKilledRecordingPlays)
{
    // The process id keeps concurrent runs of this test from sharing a folder.
    fs::path folder = fs::temp_directory_path() / ("tarnel-crash-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string path = (folder / "killed.mov").string();

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(TARNEL_CRASH_CHILD, TARNEL_CRASH_CHILD, path.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent closed its write end above, so fgets sees end of file and returns null if the
    // child dies before printing.
    FILE *lines = ::fdopen(out[0], "r");
    char line[64] = {};
    bool recorded = std::fgets(line, sizeof line, lines) != nullptr;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::fclose(lines);
    ASSERT_TRUE(recorded) << "the recording child ended early";
    ASSERT_EQ(std::string(line), "recording 3s\n");
    ASSERT_TRUE(WIFSIGNALED(status));

    auto probe = test::probeMovie(path);
    ASSERT_TRUE(probe) << "the killed recording does not open";
    EXPECT_EQ(probe->codecName, "h264");
    EXPECT_EQ(probe->width, 480); // turned a quarter
    EXPECT_EQ(probe->height, 640);
    ASSERT_FALSE(probe->pictures.empty());
    // At least one second of pictures survived the kill.
    EXPECT_GE(probe->pictures.back().ptsSeconds - probe->pictures.front().ptsSeconds, 1.0);
    fs::remove_all(folder);
}

} // namespace
} // namespace tarnel
