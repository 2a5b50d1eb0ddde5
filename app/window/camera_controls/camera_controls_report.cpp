/*
 * Formats a camera controls snapshot as English report lines, listing only the controls that
 * visibleCameraControls keeps.
 */
#include "app/window/camera_controls/camera_controls_report.h"

#include "app/camera/camera_control_catalog.h"

namespace tarnel
{

QStringList cameraControlsReportLines(const CameraControlsSnapshot &snapshot)
{
    if (!snapshot.hasCamera)
        return {QStringLiteral("Camera controls: no camera")};
    const auto controls = visibleCameraControls(snapshot.controls);
    QStringList lines{QStringLiteral("Camera controls: %1").arg(controls.size())};
    for (const auto &control : controls) {
        QString value = QString::number(control.value);
        // Each menu item whose value equals the current value adds its driver text. For example,
        // value 1 with item 1 "Manual Mode" gives "1 Manual Mode"; with no matching item the
        // number stands alone.
        for (const auto &item : control.menuItems) {
            if (item.value == control.value)
                value += QLatin1Char(' ') + QString::fromStdString(item.name);
        }
        // The default is always noted, but a range only for Integer controls.
        QStringList notes{QStringLiteral("default %1").arg(control.defaultValue)};
        if (control.type == CameraControlType::Integer)
            notes << QStringLiteral("range %1 to %2").arg(control.minimum).arg(control.maximum);
        if (control.inactive)
            notes << QStringLiteral("inactive");
        if (control.readOnly)
            notes << QStringLiteral("read-only");
        // The name and key are shown as the driver gives them, untranslated.
        lines << QStringLiteral("  %1 (%2): %3 (%4)")
                     .arg(QString::fromStdString(control.name), QString::fromStdString(control.key), value,
                          notes.join(QStringLiteral(", ")));
    }
    return lines;
}

} // namespace tarnel
