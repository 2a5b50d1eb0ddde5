#include "app/core/stale_temporary_sweep.h"

#include "app/core/hidden_temporary_files.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace tarnel
{
namespace
{

namespace fs = std::filesystem;

// Temporaries that do not name their owner: an earlier version's ".NAME.finishing" (a movie
// rewrite) and ".NAME.TAG.tmp" (a photo), where NAME is a time-stamped movie or photo file name,
// and the save-folder write test's file (removed again at once unless the program was killed).
bool isUnattributedTemporary(const std::string &name)
{
    static const std::regex pattern(
        R"(^\.\d{4}-\d{2}-\d{2}-\d{6}-\d{3}[^/]*\.)"
        R"(((mov|mp4)\.finishing|(jpg|png)\.[0-9a-z]+\.tmp)$)"
        R"(|^\.tarnel-write-test-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}(\.tmp)?$)");
    return std::regex_match(name, pattern);
}

std::string commandNameOf(const std::string &process)
{
    std::ifstream file("/proc/" + process + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// True when `pid` may be an instance of this program still at work.
bool mayStillOwn(pid_t pid)
{
    if (pid == ::getpid())
        return true;
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH))
        return false;
    const std::string theirs = commandNameOf(std::to_string(pid));
    // Unreadable (a hidden /proc): it may be ours, so leave its files alone.
    return theirs.empty() || theirs == commandNameOf("self");
}

bool isStale(const std::string &name, const fs::directory_entry &entry, fs::file_time_type now)
{
    const std::optional<TemporaryOwner> owner = temporaryOwnerOf(name);
    if (owner && owner->bootTag == currentBootTag())
        return !mayStillOwn(owner->pid);
    if (!owner && !isUnattributedTemporary(name))
        return false;
    std::error_code error;
    const fs::file_time_type changed = entry.last_write_time(error);
    return !error && now - changed >= abandonedTemporaryQuietTime;
}

} // namespace

std::vector<std::string> sweepStaleTemporaries(const std::string &folder, fs::file_time_type now)
{
    std::vector<std::string> removed;
    std::error_code error;
    // Stepped with error codes: a folder that vanishes midway ends the sweep, never throws.
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const fs::directory_entry &entry = *it;
        const std::string name = entry.path().filename().string();
        if (name.size() < 2 || name[0] != '.')
            continue;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError))
            continue;
        if (isStale(name, entry, now) && ::unlink(entry.path().c_str()) == 0)
            removed.push_back(name);
    }
    return removed;
}

} // namespace tarnel
