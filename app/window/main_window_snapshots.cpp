// Snapshots and photo files. The Snap command and the photo format are wired here; saving
// the photo is added with the snapshot feature.

#include "app/window/main_window_controller.h"

#include "app/window/segmented_control.h"
#include "app/window/window_settings.h"

namespace tarnel
{

void MainWindowController::snapClicked()
{
    takeSnapshot(QStringLiteral("software button"));
}

void MainWindowController::takeSnapshot(const QString &)
{
    // Not built yet: the snapshot feature fills this in.
}

void MainWindowController::photoFormatChanged()
{
    // Not built yet: storing the chosen format comes with the snapshot feature.
    refreshPhotoFormatSelection();
}

void MainWindowController::refreshPhotoFormatSelection()
{
    photoFormatSegmented->setLabel(0, QStringLiteral("JPG"));
    photoFormatSegmented->setLabel(1, QStringLiteral("PNG"));
    photoFormatSegmented->setSelectedSegment(window_settings::photoExtension() == QLatin1String("png") ? 1
                                                                                                       : 0);
}

} // namespace tarnel
