#pragma once
// Clears the save folder of hidden temporaries that a killed program left behind (a movie
// rewrite or a photo cut off by a crash, SIGKILL or a power cut). A temporary is removed only
// when no running instance can still be writing it:
// - named by this boot (hidden_temporary_files.h): its owner process is gone, or is not this
//   program any more (the pid was reused);
// - named by another boot (another computer on a shared folder, or before a restart), or not
//   naming its owner (an earlier version's, the save-folder write test's): it has not changed
//   for an hour.
// Nothing else in the folder is touched, and nothing is followed through a link.
//
// Does file-system I/O on a folder that may be slow: call it off the UI thread. Any thread.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnel
{

// How long an unattributable temporary must be left alone before it counts as abandoned; a
// save in progress touches its file far more often.
inline constexpr std::chrono::hours abandonedTemporaryQuietTime{1};

// Removes the stale temporaries in `folder` (not its subfolders); returns the names removed.
std::vector<std::string>
sweepStaleTemporaries(const std::string &folder,
                      std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

} // namespace tarnel
