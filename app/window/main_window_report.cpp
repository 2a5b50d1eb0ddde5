// The facts of the diagnostic report, gathered from the window's parts when a report is made.

#include "app/window/main_window_controller.h"

#include "app/buttons/physical_button_controller.h"
#include "app/core/free_space.h"
#include "app/core/localization.h"
#include "app/core/settings.h"
#include "app/window/camera_controls/camera_controls_report.h"
#include "app/window/recording/recording_control.h"
#include "app/window/recording/save_folder.h"
#include "app/window/report/system_facts.h"
#include "app/window/session/camera_session_flow.h"
#include "app/window/settings/window_settings.h"
#include "app/window/status/status_line.h"
#include "app/window/view/view_state.h"

#include <QFileInfo>

namespace tarnel
{

DiagnosticReportFacts MainWindowController::diagnosticReportFacts() const
{
    DiagnosticReportFacts facts;
    facts.generated = QDateTime::currentDateTimeUtc();
    facts.system = gatherSystemFacts();
    facts.languageCode = currentLanguageCode();

    if (const CameraDevice *device = session_->selectedCameraDevice()) {
        facts.selectedDeviceName = QString::fromStdString(device->localizedName);
        facts.selectedDeviceUniqueID = QString::fromStdString(device->uniqueID);
    }
    facts.selectedResolutionTitle = session_->currentResolution().title();
    facts.availableResolutionCount = static_cast<int>(session_->availableResolutions().size());

    // The folder this window saves into, described as it is: reading it corrects no setting and
    // creates no folder (a drive unplugged for now must not lose the user's choice).
    facts.saveFolderPath = folder_->folderPath();
    facts.saveFolderWritable = isWritableExistingDirectory(facts.saveFolderPath);
    const FreeSpaceProbe &volume = env_.freeSpace ? *env_.freeSpace : systemFreeSpaceProbe();
    facts.availableSpaceBytes = volume.availableBytes(facts.saveFolderPath);
    facts.videoExtension = window_settings::videoExtension();
    facts.photoExtension = window_settings::photoExtension();
    facts.isRecording = recording_->isRecording();
    facts.isStoppingRecording = recording_->isStoppingRecording();
    // The last recording's file is named while it is being written, and afterwards only while
    // it is still there.
    facts.currentRecordingPath = recording_->currentRecordingPath();
    if (facts.currentRecordingPath && !facts.isRecording && !facts.isStoppingRecording &&
        !QFileInfo::exists(*facts.currentRecordingPath))
        facts.currentRecordingPath.reset();

    facts.zoomFactor = view_->zoomFactor();
    facts.horizontalMirror = view_->horizontalMirror();
    facts.rotationDegrees = view_->rotationDegrees();

    facts.physicalButtonStatus = physicalButtons().physicalButtonStatusText();
    if (env_.camera)
        facts.cameraControlLines = cameraControlsReportLines(env_.camera->controlsSession()->snapshot());
    facts.recentStatusMessages = status_->recentStatusMessages();
    return facts;
}

} // namespace tarnel
