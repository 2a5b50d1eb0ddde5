#pragma once
// The hidden files a save goes through before it is renamed to its final name. Their names
// are unpredictable, so nobody who shares the folder can plant a link where one will be
// created, and they say who owns them, so a later start can tell a leftover of a killed
// program from a save still running in another instance:
//
//     "." + final file name + "." + owner pid + "-" + boot tag + "-" + random tag + kind
//
// for example ".2026-12-05-143005-042.mov.4711-3f9c02ab-k2x9q7m1.finishing".
//
// Pure functions apart from reading the boot id and drawing random bytes; any thread.

#include <optional>
#include <string>
#include <sys/types.h>

namespace tarnel
{

// The kinds of hidden temporaries, each an ending of the name.
inline constexpr const char *movieRewriteTemporaryKind = ".finishing"; // a movie being rewritten
inline constexpr const char *photoTemporaryKind = ".tmp";              // a photo before its rename

// A fresh name beside `finalPath` (same folder) for this process.
std::string hiddenTemporaryPathFor(const std::string &finalPath, const char *kind);

struct TemporaryOwner {
    pid_t pid = 0;
    std::string bootTag; // 8 hex digits of the owner's boot id
};

// The owner written in a temporary's name; none for any other name (an earlier version's
// temporaries included).
std::optional<TemporaryOwner> temporaryOwnerOf(const std::string &fileName);

// This boot's tag: the first 8 hex digits of the kernel's boot id ("00000000" when unknown).
const std::string &currentBootTag();

} // namespace tarnel
