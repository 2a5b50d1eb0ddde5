// The start-up sweep of hidden temporaries that a killed program left in the save folder:
// only ours, only when no running instance can still be writing them, never through a link.

#include "app/core/hidden_temporary_files.h"
#include "app/core/stale_temporary_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t endedProcess()
{
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string ownedName(const std::string &finalName, pid_t pid, const std::string &boot, const char *kind)
{
    return "." + finalName + "." + std::to_string(pid) + "-" + boot + "-k2x9q7m1" + kind;
}

TEST(HiddenTemporaryNames, SayWhoOwnsThemAndAreNeverTheSameTwice)
{
    const std::string first =
        hiddenTemporaryPathFor("/shared/2026-12-05-143005-042.mov", movieRewriteTemporaryKind);
    const std::string second =
        hiddenTemporaryPathFor("/shared/2026-12-05-143005-042.mov", movieRewriteTemporaryKind);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("/shared/.2026-12-05-143005-042.mov.", 0), 0u) << first;
    auto owner = temporaryOwnerOf(fs::path(first).filename().string());
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->pid, ::getpid());
    EXPECT_EQ(owner->bootTag, currentBootTag());

    for (const char *other : {".notes.tmp", ".x.mov.finishing", ".x.mov.12-3f9c02ab-k2x9q7m1.part",
                              ".x.mov.12-3F9C02AB-k2x9q7m1.tmp", "x.mov.12-3f9c02ab-k2x9q7m1.tmp",
                              ".x.mov.-3f9c02ab-k2x9q7m1.tmp", ".x.mov.12-3f9c02ab-k2x9.tmp"})
        EXPECT_FALSE(temporaryOwnerOf(other)) << other;
}

TEST(StaleTemporarySweep, RemovesOnlyWhatNoRunningInstanceCanOwn)
{
    const fs::path folder = fs::temp_directory_path() / ("tarnel-sweep-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string boot = currentBootTag();
    const std::string otherBoot = boot == "0badf00d" ? "0badf00e" : "0badf00d";
    const auto now = fs::file_time_type::clock::now();
    const pid_t ended = endedProcess();

    struct Case {
        std::string name;
        bool old; // untouched for longer than the quiet time
        bool removed;
    } cases[] = {
        // This boot: the owner's life decides, whatever the age.
        {ownedName("a.mov", ::getpid(), boot, movieRewriteTemporaryKind), true, false},
        {ownedName("b.mov", ended, boot, movieRewriteTemporaryKind), false, true},
        {ownedName("c.jpg", ended, boot, photoTemporaryKind), false, true},
        {ownedName("d.png", 1, boot, photoTemporaryKind), false, true}, // a live pid of another program
        // Another boot or computer: only once it has been left alone for long.
        {ownedName("e.mov", ended, otherBoot, movieRewriteTemporaryKind), false, false},
        {ownedName("f.mov", ended, otherBoot, movieRewriteTemporaryKind), true, true},
        // Earlier versions' names.
        {".2026-12-05-143005-042.mov.finishing", false, false},
        {".2026-12-05-143005-042.mp4.finishing", true, true},
        {".2026-12-05-143005-042.jpg.3k9x0q2.tmp", true, true},
        {".tarnel-write-test-3F2504E0-4F89-11D3-9A0C-0305E82C3301.tmp", true, true},
        {".tarnel-write-test-3F2504E0-4F89-11D3-9A0C-0305E82C3302", false, false},
        // Anything else stays, however old.
        {".notes.tmp", true, false},
        {".draft.mov.finishing", true, false},
        {"2026-12-05-143005-042.mov", true, false},
        {"a.mov", true, false},
    };
    for (const Case &c : cases) {
        const fs::path path = folder / c.name;
        std::ofstream(path) << "x";
        if (c.old)
            fs::last_write_time(path, now - abandonedTemporaryQuietTime - 1min);
    }
    // A link under a stale temporary's name is left alone, and its target with it.
    const fs::path target = folder / "target.txt";
    std::ofstream(target) << "precious";
    const std::string linkName = ownedName("g.mov", ended, boot, movieRewriteTemporaryKind);
    fs::create_symlink(target, folder / linkName);

    std::vector<std::string> removed = sweepStaleTemporaries(folder.string(), now);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::count(removed.begin(), removed.end(), c.name), c.removed ? 1 : 0);
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed);
    }
    EXPECT_TRUE(fs::is_symlink(folder / linkName));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(sweepStaleTemporaries((folder / "gone").string(), now).empty());
    fs::remove_all(folder);
}

} // namespace
} // namespace tarnel
