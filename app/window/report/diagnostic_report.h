#pragma once
// The support report: a plain-text account of the application's state that the user can copy
// and send on. It is built locally from the facts below and never leaves the machine by itself.
// English only, whatever the interface language, so that support can read every report.
// Pure functions of their arguments; any thread.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tarnel
{

// What the running system says about itself; an empty field is written as "Unknown".
struct SystemFacts {
    QString applicationId; // the desktop file's id
    QString architecture;  // e.g. "x86_64", "arm64"
    QString distribution;  // PRETTY_NAME of os-release
    QString kernelRelease; // uname -r
    QString hostName;
};

struct DiagnosticReportFacts {
    QDateTime generated; // written in UTC
    SystemFacts system;
    QString languageCode;

    std::optional<QString> selectedDeviceName; // none (or empty) is written "None"
    std::optional<QString> selectedDeviceUniqueID;
    QString selectedResolutionTitle;
    int availableResolutionCount = 0;

    QString saveFolderPath;
    bool saveFolderWritable = false;
    std::optional<std::int64_t> availableSpaceBytes; // none when the volume cannot be asked
    QString videoExtension;                          // "mov" or "mp4"
    QString photoExtension;                          // "jpg" or "png"
    bool isRecording = false;
    bool isStoppingRecording = false;
    std::optional<QString> currentRecordingPath; // the file being recorded, or the last one while it exists

    double zoomFactor = 1.0;
    bool horizontalMirror = false;
    int rotationDegrees = 0;

    QString physicalButtonStatus = QStringLiteral("Unknown");
    // The camera's image controls, already as report lines (camera_controls_report.h); no
    // section when empty.
    QStringList cameraControlLines;
    QStringList recentStatusMessages; // oldest first
};

inline constexpr const char *applicationVersion = "0.2.6";

// The report, one line per fact, separated by single line feeds, no line feed at the end.
QString diagnosticReportText(const DiagnosticReportFacts &facts);

} // namespace tarnel
