/*
 * Checks diagnosticReportText, which turns a DiagnosticReportFacts into a plain-text report of
 * titled sections separated by blank lines. A single fixture describes a camera in the middle of a
 * recording; one test compares the whole text against it, and the others change one or two facts
 * of that fixture and look for the lines that change. Together they fix the wording used for
 * missing values (Unknown, None), the order of sections, and how the recent status list ends the
 * report.
 */
#include "app/window/report/diagnostic_report.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

// Every optional fact is filled, so the full-text test below shows a value on each line.
DiagnosticReportFacts recordingWithCamera()
{
    DiagnosticReportFacts facts;
    // 14:30:05 in UTC+2: the report gives the moment in UTC.
    facts.generated = QDateTime(QDate(2026, 12, 5), QTime(14, 30, 5, 42), QTimeZone(2 * 3600));
    facts.system = {QStringLiteral("org.tarnel.TarnelMac"), QStringLiteral("x86_64"),
                    QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("6.1.0-18-amd64"),
                    QStringLiteral("bench-pc")};
    facts.languageCode = QStringLiteral("de");
    facts.selectedDeviceName = QStringLiteral("GENERAL - UVC");
    facts.selectedDeviceUniqueID = QStringLiteral("usb-0000:00:14.0-3");
    facts.selectedResolutionTitle = QStringLiteral("1920 × 1080 @ 30 fps");
    facts.availableResolutionCount = 5;
    facts.saveFolderPath = QStringLiteral("/home/ana/Pictures/TARNEL");
    facts.saveFolderWritable = true;
    // 123,456,789,012 bytes is written as "123.46 GB": divided by 1,000,000,000 and rounded to two
    // decimals.
    facts.availableSpaceBytes = 123'456'789'012;
    facts.videoExtension = QStringLiteral("mp4");
    facts.photoExtension = QStringLiteral("jpg");
    facts.isRecording = true;
    facts.currentRecordingPath = QStringLiteral("/home/ana/Pictures/TARNEL/2026-12-05-143001-000.mp4");
    // Written as "2.4x"; 1.0 keeps its decimal as "1.0x" (see the "view at rest" case).
    facts.zoomFactor = 2.4;
    facts.horizontalMirror = true;
    facts.rotationDegrees = 270;
    facts.physicalButtonStatus = QStringLiteral("USB buttons ready");
    facts.recentStatusMessages = {QStringLiteral("[14:29:58] Camera connected"),
                                  QStringLiteral("[14:30:01] Recording started")};
    return facts;
}

// Shows the formatting rules in one place: the time 14:30:05.042 at UTC+2 becomes 12:30:05Z
// without milliseconds, the extensions "mp4" and "jpg" appear upper-cased, and isRecording gives
// "Recording".
TEST(DiagnosticReport, ListsEveryFactLineByLine)
{
    const QString expected = QStringLiteral(
        "TARNEL Diagnostic Report\n"
        "Generated: 2026-12-05T12:30:05Z\n"
        "No data was uploaded. This report was generated locally on this computer.\n"
        "\n"
        "App\n"
        "- Name: TARNEL\n"
        "- Version: 0.2.6\n"
        "- Application ID: org.tarnel.TarnelMac\n"
        "- Language: de\n"
        "- Architecture: x86_64\n"
        "\n"
        "System\n"
        "- Linux: Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64\n"
        "- Host: bench-pc\n"
        "\n"
        "Camera\n"
        "- Selected device: GENERAL - UVC\n"
        "- Device unique ID: usb-0000:00:14.0-3\n"
        "- Expected hardware: GENERAL - UVC / VID 1B3F PID 2002\n"
        "- Selected resolution: 1920 × 1080 @ 30 fps\n"
        "- Available resolution count: 5\n"
        "\n"
        "Capture Settings\n"
        "- Save folder: /home/ana/Pictures/TARNEL\n"
        "- Save folder writable: Yes\n"
        "- Available space: 123.46 GB\n"
        "- Video format: MP4\n"
        "- Photo format: JPG\n"
        "- Recording state: Recording\n"
        "- Current recording URL: /home/ana/Pictures/TARNEL/2026-12-05-143001-000.mp4\n"
        "\n"
        "View Settings\n"
        "- Image Zoom: 2.4x\n"
        "- Horizontal Mirror: On\n"
        "- Rotation: 270°\n"
        "\n"
        "Physical Buttons\n"
        "- Status: USB buttons ready\n"
        "- Snap protocol: original USB interrupt plus VuduzidAvo16 VideoControl Interrupt-IN, 02 xx 00 01 "
        "press / 02 xx 00 00 release\n"
        "- Zoom protocol: 33 00 zoom in / 32 00 zoom out / 31 00 idle\n"
        "\n"
        "Recent Status\n"
        "[14:29:58] Camera connected\n"
        "[14:30:01] Recording started");
    // Compared as std::string so a mismatch prints both texts readably.
    EXPECT_EQ(diagnosticReportText(recordingWithCamera()).toStdString(), expected.toStdString());
}

// Camera control lines form their own block after the Physical Buttons section and before Recent
// Status, with a blank line on each side.
TEST(DiagnosticReport, PutsTheCameraControlsBeforeTheRecentStatus)
{
    DiagnosticReportFacts facts = recordingWithCamera();
    facts.cameraControlLines = {QStringLiteral("Camera controls: 1"),
                                QStringLiteral("  Brightness (brightness): 12 (default 0, range -64 to 64)")};
    EXPECT_TRUE(diagnosticReportText(facts).contains(
        QStringLiteral("- Zoom protocol: 33 00 zoom in / 32 00 zoom out / 31 00 idle\n\n"
                       "Camera controls: 1\n"
                       "  Brightness (brightness): 12 (default 0, range -64 to 64)\n\n"
                       "Recent Status\n")));
}

// What the report writes when a fact is missing or in another state.
TEST(DiagnosticReport, MissingFactsReadUnknownOrNone)
{
    // Each case applies its change to a fresh copy of the fixture, and each listed line must then
    // appear as a whole line of the report.
    const struct {
        const char *name;
        std::function<void(DiagnosticReportFacts &)> change;
        std::vector<const char *> lines;
    } cases[] = {
        {"no camera selected",
         [](auto &f) {
             // With neither name nor ID set, both camera lines read "None".
             f.selectedDeviceName.reset();
             f.selectedDeviceUniqueID.reset();
         },
         {"- Selected device: None", "- Device unique ID: None"}},
        {"camera without a name",
         [](auto &f) { f.selectedDeviceName = QString(); },
         {"- Selected device: None"}},
        {"free space unknown",
         [](auto &f) { f.availableSpaceBytes.reset(); },
         {"- Available space: Unknown"}},
        {"stopping, last file kept",
         [](auto &f) {
             f.isRecording = false;
             // Stopping is reported when isRecording is false and isStoppingRecording is true, and
             // the path of the file being finished is still shown.
             f.isStoppingRecording = true;
         },
         {"- Recording state: Stopping",
          "- Current recording URL: /home/ana/Pictures/TARNEL/2026-12-05-143001-000.mp4"}},
        {"idle, no file",
         [](auto &f) {
             f.isRecording = false;
             f.currentRecordingPath.reset();
         },
         {"- Recording state: Idle", "- Current recording URL: None"}},
        {"machine facts unknown",
         [](auto &f) { f.system = SystemFacts{}; },
         {"- Application ID: Unknown", "- Architecture: Unknown", "- Linux: Unknown, kernel Unknown",
          "- Host: Unknown"}},
        {"view at rest",
         [](auto &f) {
             f.zoomFactor = 1.0;
             f.horizontalMirror = false;
             f.rotationDegrees = 0;
         },
         {"- Image Zoom: 1.0x", "- Horizontal Mirror: Off", "- Rotation: 0°"}},
        {"zoom 1.2, folder not writable",
         [](auto &f) {
             f.zoomFactor = 1.2;
             f.saveFolderWritable = false;
         },
         {"- Image Zoom: 1.2x", "- Save folder writable: No"}},
        {"buttons never reported",
         [](auto &f) { f.physicalButtonStatus = DiagnosticReportFacts{}.physicalButtonStatus; },
         {"- Status: Unknown"}},
    };
    for (const auto &c : cases) {
        DiagnosticReportFacts facts = recordingWithCamera();
        c.change(facts);
        // Splitting into lines makes each expected string match a whole line, not a fragment of
        // one.
        const QStringList lines = diagnosticReportText(facts).split(QLatin1Char('\n'));
        for (const char *line : c.lines)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << c.name << ": " << line;
    }
}

// An empty list writes "None"; a newline inside a message becomes a space so each message keeps
// one line; the report never ends with a newline.
TEST(DiagnosticReport, RecentStatusEndsTheReportOnePerLine)
{
    DiagnosticReportFacts facts = recordingWithCamera();
    facts.recentStatusMessages.clear();
    EXPECT_TRUE(diagnosticReportText(facts).endsWith(QStringLiteral("\nRecent Status\nNone")));

    facts.recentStatusMessages = {QStringLiteral("[10:00:00] Save failed: disk\nfull")};
    EXPECT_TRUE(diagnosticReportText(facts).endsWith(
        QStringLiteral("\nRecent Status\n[10:00:00] Save failed: disk full")));
    EXPECT_FALSE(diagnosticReportText(facts).endsWith(QLatin1Char('\n')));
}

} // namespace
} // namespace tarnel
