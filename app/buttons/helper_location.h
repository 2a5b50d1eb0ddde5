#pragma once
// Where TarnelUSBButtons is. The build tree and the installed package both put it beside
// TarnelMac, so that is where it is looked for first. Two fallbacks in the working directory
// ("build/TarnelUSBButtons", then "./TarnelUSBButtons") help when the application runs from a
// copy without its tool; since they would run whatever file of that name lies in the folder the
// user started from, they are taken only for a file that only its owner (the user or root) can
// change, in a folder that only its owner can change.
//
// Pure file-system reads; safe on any thread.

#include <QString>

namespace tarnel
{

inline constexpr const char *buttonHelperFileName = "TarnelUSBButtons";

struct HelperLocation {
    QString path;         // the file to run, or the last path tried when none qualifies
    bool trusted = false; // may be launched if it is an executable file
};

// The lookup itself, for a given executable folder and working directory. When nothing
// qualifies the path is "./TarnelUSBButtons", the last one tried.
HelperLocation locateButtonHelper(const QString &executableDirectory, const QString &workingDirectory);

// A regular file owned by the user or root, not writable by group or others, in a folder
// that is owned by the user or root and not writable by group or others.
bool isSafeWorkingDirectoryFile(const QString &path);

// The lookup for this process: the folder of its own executable (symlinks resolved, so a
// command reached through a link on the PATH finds the tool beside the real file) and the
// current working directory. Needs a QCoreApplication.
HelperLocation locateButtonHelper();

// The path the application would run.
QString findHelperPath();

} // namespace tarnel
