#pragma once
// The user's preferences (read with their defaults) and the folders snapshots and recordings
// are saved into. The window writes the preferences when the user changes them; the readers
// here turn absent or garbage values into the defaults. Call on the UI thread: the save-folder
// functions create folders and write a probe file.

#include "app/core/free_space.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace tarnel
{

// A recording does not start with less free space than this, and stops when the volume
// falls below the second figure.
inline constexpr std::int64_t minimumFreeSpaceBeforeRecordingBytes = 2'147'483'648; // 2 GiB
inline constexpr std::int64_t minimumFreeSpaceDuringRecordingBytes = 1'073'741'824; // 1 GiB

// Settings keys, in the user-defaults store of settings_store.h.
inline constexpr const char *languageDefaultsKey = "TarnelLanguageCode";
inline constexpr const char *videoFormatDefaultsKey = "TarnelVideoFormat";
inline constexpr const char *photoFormatDefaultsKey = "TarnelPhotoFormat";
inline constexpr const char *resolutionDefaultsKey = "TarnelLastResolution";
inline constexpr const char *outputFolderDefaultsKey = "TarnelOutputFolder";
// Reserved: the image zoom is deliberately not kept between runs, so nothing writes it.
inline constexpr const char *imageZoomDefaultsKey = "TarnelImageZoom";
inline constexpr const char *mirrorDefaultsKey = "TarnelHorizontalMirror";
inline constexpr const char *rotationDefaultsKey = "TarnelRotationDegrees";

// The three candidate save folders. Each call creates its folder (with parents); a failure to
// create is left to the write test, the path is returned all the same.
QString appSupportURL();     // XDG data home + "TARNEL"
QString defaultOutputURL();  // XDG pictures folder + "TARNEL"
QString fallbackOutputURL(); // appSupportURL() + "Captures"

// True when `folder` is (or can be made) a folder and a small file can be written into it
// and removed again. A file in the way, or a relative path, is never a usable folder.
bool isWritableOutputDirectory(const QString &folder);

// The same write test on the folder as it is, creating no folder: false when it is missing
// (an unplugged drive). For reports, which must change nothing; the test file is removed again.
bool isWritableExistingDirectory(const QString &folder);

// Free bytes for the user on the volume of `folder` (created first); absent when unknown.
std::optional<std::int64_t> availableDiskSpaceBytes(const QString &folder,
                                                    const FreeSpaceProbe &probe = systemFreeSpaceProbe());

// "Zero KB", "1 byte", "999 bytes", "1 KB", "2.15 GB" (decimal units); absent gives "Unknown".
QString formatByteCount(std::optional<std::int64_t> bytes);

// The folder to save into: the saved one when usable, else the default (the key is then
// removed), else the fallback (stored when usable). Always returns a path.
QString safeOutputURLFromSavedOrDefault();
QString savedOutputURL();

double savedZoomSliderValue(); // always 0: the zoom is not kept between runs
int savedRotationDegrees();    // 0, 90, 180 or 270
bool savedHorizontalMirror();

// The base name of a new snapshot or recording: "yyyy-MM-dd-HHmmss-SSS", local time.
QString timestampString();
QString timestampString(const QDateTime &moment);

QString currentVideoFormatExtension(); // "mov" or "mp4"
QString currentPhotoFormatExtension(); // "jpg" or "png"

} // namespace tarnel
