/*
 * Turns a Snap request into a saved photo. takeSnapshot gathers the camera's latest raw frame and
 * the view's last frames, checks the save folder, and hands a PhotoJob with the view's mirror,
 * rotation and zoom to a PhotoSaver. photoFinished reports the outcome through the status line, a
 * toast and sounds. The control also keeps the format segments in step with the stored format.
 */
#include "app/window/snapshot/snapshot_control.h"

#include "app/camera/camera_controller.h"
#include "app/core/localization.h"
#include "app/core/recording_guard.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/core/thread_checks.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/recording/save_folder.h"
#include "app/window/status/status_line.h"
#include "app/window/view/view_state.h"
#include "app/window/widgets/segmented_control.h"
#include "platform/sound/sound_effects.h"

#include <QCoreApplication>
#include <QPointer>

namespace tarnel
{
namespace
{

// How long each transient status message and the success toast stay up, in seconds.
constexpr double photoMessageSeconds = 3.0;
constexpr double photoToastSeconds = 1.6;
constexpr double formatMessageSeconds = 2.0;

} // namespace

SnapshotControl::SnapshotControl(Parts parts, QObject *parent)
    : QObject(parent), parts_(std::move(parts)), saver_(std::make_unique<PhotoSaver>(parts_.files))
{
    refreshPhotoFormatSelection();
}

SnapshotControl::~SnapshotControl() = default;

void SnapshotControl::takeSnapshot()
{
    TARNEL_ASSERT_UI_THREAD();
    SnapshotSources sources;
    sources.holdingLastFrameDuringReconnect = parts_.overlays->isHoldingLastFrameDuringReconnect();
    if (parts_.camera)
        sources.cameraFrame = parts_.camera->latestRawFrame();
    // A preview image of a zoomed region is already cropped: only a whole-frame image takes the
    // zoom again; otherwise the picture as shown stands in.
    if (parts_.view->lastRawFrameShowsWholeFrame())
        sources.lastRawFrame = parts_.view->lastRawFrame();
    sources.lastProcessedFrame = parts_.view->lastProcessedFrame();
    // With no frame at all, the request is refused at once, before the folder is touched.
    if (!hasSnapshotSource(sources)) {
        refuseWithoutFrame();
        return;
    }
    // Both folder checks report their own failure, so returning quietly here is enough.
    if (!parts_.folder->ensureOutputFolderReady())
        return; // already reported
    if (!parts_.folder->createOutputFolder(QStringLiteral("保存失败："), QStringLiteral("Save failed: ")))
        return;
    const QString folder = parts_.folder->folderPath();
    const QString extension = currentPhotoFormatExtension();
    PhotoJob job;
    job.sources = std::move(sources);
    job.view = {parts_.view->horizontalMirror(), parts_.view->rotationDegrees(), parts_.view->zoomFactor()};
    // The extension comes from settings and also decides the format: "png" saves PNG, anything
    // else JPEG.
    job.path = captureFilePath(folder, timestampString(), extension);
    job.format = photoFormatForExtension(extension);
    // The completion checks this pointer, so an answer arriving after the control is gone is
    // dropped.
    QPointer<SnapshotControl> self(this);
    saver_->save(std::move(job), [self](const PhotoResult &result) {
        if (self)
            self->photoFinished(result);
    });
}

void SnapshotControl::refuseWithoutFrame()
{
    parts_.sounds->playAlert();
    parts_.status->showTransientStatus(QStringLiteral("没有可保存的画面。"),
                                       QStringLiteral("No frame to save."), photoMessageSeconds);
}

void SnapshotControl::photoFinished(const PhotoResult &result)
{
    TARNEL_ASSERT_UI_THREAD();
    // Saved gets a message, a toast, a sound and photoSaved. NoFrame, when rendering found nothing
    // after all, gets the same refusal as before. Failed leaves a steady message carrying the
    // error text.
    switch (result.outcome) {
    case PhotoResult::Outcome::Saved:
        parts_.status->showTransientStatus(QStringLiteral("照片已保存"), QStringLiteral("Photo saved"),
                                           photoMessageSeconds);
        parts_.overlays->showPreviewToast(
            QStringLiteral("\u2713"),
            localized(QStringLiteral("照片保存成功"), QStringLiteral("Photo saved successfully")),
            QStringLiteral("success"), photoToastSeconds, true);
        parts_.sounds->playConfirmation();
        emit photoSaved(result.path);
        return;
    case PhotoResult::Outcome::NoFrame:
        refuseWithoutFrame();
        return;
    case PhotoResult::Outcome::Failed:
        parts_.status->setSteadyStatusText(
            localized(QStringLiteral("保存失败："), QStringLiteral("Save failed: ")) +
            result.error.localizedDescription());
        return;
    }
}

void SnapshotControl::photoFormatChanged()
{
    // Segment 1 is PNG and any other index JPG; the choice is stored first, so the refresh reads
    // it back from settings.
    const QString format =
        parts_.photoFormatSegmented->selectedSegment() == 1 ? QStringLiteral("png") : QStringLiteral("jpg");
    openSettings()->setValue(QLatin1String(photoFormatDefaultsKey), format);
    refreshPhotoFormatSelection();
    parts_.status->showTransientStatus(QStringLiteral("照片格式已更新"),
                                       QStringLiteral("Photo format updated"), formatMessageSeconds);
}

void SnapshotControl::refreshPhotoFormatSelection()
{
    SegmentedControl *segments = parts_.photoFormatSegmented;
    segments->setLabel(0, localized(QStringLiteral("JPG"), QStringLiteral("JPG")));
    segments->setLabel(1, localized(QStringLiteral("PNG"), QStringLiteral("PNG")));
    segments->setSelectedSegment(currentPhotoFormatExtension() == QLatin1String("png") ? 1 : 0);
}

// waitUntilWritten leaves the completions queued, so sendPostedEvents delivers the saver's pending
// meta-calls now, and photoFinished runs before shutdown goes on.
void SnapshotControl::finishPendingSnapshots()
{
    saver_->waitUntilWritten();
    QCoreApplication::sendPostedEvents(saver_.get(), QEvent::MetaCall);
}

} // namespace tarnel
