// Recording control. The session flow already stops a recording on unplug and sleep through
// the operations here; the Record command, the folder commands and the disk-space guard are
// added with the recording feature.

#include "app/window/main_window_controller.h"

#include "app/core/localization.h"
#include "app/window/segmented_control.h"
#include "app/window/window_settings.h"
#include "app/window/window_texts.h"

#include <QLabel>
#include <QPushButton>

namespace tarnel
{

void MainWindowController::recordClicked()
{
    // Not built yet: starting and stopping a recording comes with the recording feature.
}

void MainWindowController::stopRecording()
{
    if (camera)
        camera->stopRecording();
}

void MainWindowController::updateRecordButton()
{
    recordButton->setText(isRecording ? localizedUiText(QStringLiteral("Stop"))
                                      : localizedUiText(QStringLiteral("Record")));
    recIndicatorLabel->setVisible(isRecording);
    videoFormatSegmented->setEnabled(!isRecording);
    previewRecordingLabel->hide();
    updatePersistentRecordingPreviewToast();
}

void MainWindowController::startRecordingTimerIfNeeded()
{
    if (!recordingStartTime)
        recordingStartTime = env_.scheduler->now();
    QPointer<MainWindowController> self(this);
    recordingTimer->start(0.5, true, [self] {
        if (self)
            self->updateRecordButton();
    });
}

void MainWindowController::stopRecordingTimer()
{
    recordingTimer->stop();
    recordingStartTime.reset();
}

QString MainWindowController::formattedRecordingElapsedTime() const
{
    const qint64 seconds =
        recordingStartTime ? static_cast<qint64>(std::max(0.0, env_.scheduler->now() - *recordingStartTime))
                           : 0;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void MainWindowController::videoFormatChanged()
{
    // Not built yet: storing the chosen container comes with the recording feature.
    updateVideoFormatSelection();
}

void MainWindowController::updateVideoFormatSelection()
{
    videoFormatSegmented->setLabel(0, QStringLiteral("MOV"));
    videoFormatSegmented->setLabel(1, QStringLiteral("MP4"));
    videoFormatSegmented->setSelectedSegment(window_settings::videoExtension() == QLatin1String("mov") ? 0
                                                                                                       : 1);
}

void MainWindowController::openFolderClicked()
{
    // Not built yet: comes with the recording feature (save folder).
}

void MainWindowController::chooseFolderClicked()
{
    // Not built yet: comes with the recording feature (save folder).
}

} // namespace tarnel
