/*
 * Builds the support report as a list of lines: fixed sections in a fixed order, each followed by
 * a blank line, then an optional block of camera-control lines, and last the recent status
 * messages. Empty or missing facts are written through small helpers as "Unknown" or "None", so
 * every line keeps its label. The lines are joined with single line feeds, with none after the
 * last line.
 */
#include "app/window/report/diagnostic_report.h"

#include "app/core/settings.h"

namespace tarnel
{

namespace
{

QString orUnknown(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("Unknown") : value;
}

QString orNone(const std::optional<QString> &value)
{
    // A missing value and an empty one both become "None", so the report never shows a bare label.
    return value && !value->isEmpty() ? *value : QStringLiteral("None");
}

// One message per line, whatever a message holds.
QStringList singleLines(const QStringList &messages)
{
    QStringList lines;
    lines.reserve(messages.size());
    // The loop takes each message by value, so the replacements change only the copy and leave the
    // caller's list as it was.
    for (QString message : messages) {
        // CRLF is replaced before the lone characters. Otherwise "a\r\nb" would become "a  b" with
        // two spaces instead of "a b".
        message.replace(QLatin1String("\r\n"), QLatin1String(" "));
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        message.replace(QLatin1Char('\r'), QLatin1Char(' '));
        lines.append(message);
    }
    return lines;
}

QString recordingStateText(const DiagnosticReportFacts &facts)
{
    // Recording is tested first, so if both flags were set the report would say "Recording".
    if (facts.isRecording)
        return QStringLiteral("Recording");
    if (facts.isStoppingRecording)
        return QStringLiteral("Stopping");
    return QStringLiteral("Idle");
}

} // namespace

QString diagnosticReportText(const DiagnosticReportFacts &facts)
{
    const SystemFacts &system = facts.system;
    // Each empty QString() here is the blank line that ends a section. Zoom uses one decimal, so a
    // factor of 2 is written "2.0x".
    QStringList lines{
        QStringLiteral("TARNEL Diagnostic Report"),
        QStringLiteral("Generated: ") + facts.generated.toUTC().toString(Qt::ISODate),
        QStringLiteral("No data was uploaded. This report was generated locally on this computer."),
        QString(),
        QStringLiteral("App"),
        QStringLiteral("- Name: TARNEL"),
        QStringLiteral("- Version: ") + QLatin1String(applicationVersion),
        QStringLiteral("- Application ID: ") + orUnknown(system.applicationId),
        QStringLiteral("- Language: ") + facts.languageCode,
        QStringLiteral("- Architecture: ") + orUnknown(system.architecture),
        QString(),
        QStringLiteral("System"),
        QStringLiteral("- Linux: ") + orUnknown(system.distribution) + QStringLiteral(", kernel ") +
            orUnknown(system.kernelRelease),
        QStringLiteral("- Host: ") + orUnknown(system.hostName),
        QString(),
        QStringLiteral("Camera"),
        QStringLiteral("- Selected device: ") + orNone(facts.selectedDeviceName),
        QStringLiteral("- Device unique ID: ") + orNone(facts.selectedDeviceUniqueID),
        QStringLiteral("- Expected hardware: GENERAL - UVC / VID 1B3F PID 2002"),
        QStringLiteral("- Selected resolution: ") + facts.selectedResolutionTitle,
        QStringLiteral("- Available resolution count: ") + QString::number(facts.availableResolutionCount),
        QString(),
        QStringLiteral("Capture Settings"),
        QStringLiteral("- Save folder: ") + facts.saveFolderPath,
        QStringLiteral("- Save folder writable: ") +
            (facts.saveFolderWritable ? QStringLiteral("Yes") : QStringLiteral("No")),
        QStringLiteral("- Available space: ") + formatByteCount(facts.availableSpaceBytes),
        QStringLiteral("- Video format: ") + facts.videoExtension.toUpper(),
        QStringLiteral("- Photo format: ") + facts.photoExtension.toUpper(),
        QStringLiteral("- Recording state: ") + recordingStateText(facts),
        QStringLiteral("- Current recording URL: ") + orNone(facts.currentRecordingPath),
        QString(),
        QStringLiteral("View Settings"),
        QStringLiteral("- Image Zoom: ") + QString::asprintf("%.1fx", facts.zoomFactor),
        QStringLiteral("- Horizontal Mirror: ") +
            (facts.horizontalMirror ? QStringLiteral("On") : QStringLiteral("Off")),
        QStringLiteral("- Rotation: ") + QString::number(facts.rotationDegrees) + QStringLiteral("°"),
        QString(),
        QStringLiteral("Physical Buttons"),
        QStringLiteral("- Status: ") + facts.physicalButtonStatus,
        QStringLiteral("- Snap protocol: original USB interrupt plus VuduzidAvo16 VideoControl Interrupt-IN, "
                       "02 xx 00 01 press / 02 xx 00 00 release"),
        QStringLiteral("- Zoom protocol: 33 00 zoom in / 32 00 zoom out / 31 00 idle"),
        QString(),
    };
    // The camera lines and their trailing blank line appear only when there is at least one line,
    // so an empty list adds no section at all.
    if (!facts.cameraControlLines.isEmpty())
        lines << facts.cameraControlLines << QString();
    lines.append(QStringLiteral("Recent Status"));
    // An empty history still gets a "None" line, so the report always ends with a line under
    // "Recent Status".
    if (facts.recentStatusMessages.isEmpty())
        lines.append(QStringLiteral("None"));
    else
        lines.append(singleLines(facts.recentStatusMessages));
    // Joining with '\n' leaves no line feed after the last line, whichever branch above filled it.
    return lines.join(QLatin1Char('\n'));
}

} // namespace tarnel
