#pragma once
// The window's snapshots: the one operation every trigger (Snap button, shortcut and menu, the
// microscope's Snap button) performs, and the photo-format choice. The picture is gathered on
// the UI thread and made, encoded and written by the photo saver's worker; the success
// messages follow once the file exists.
//
// Thread: UI thread only.

#include "app/window/snapshot/photo_saver.h"

#include <QObject>
#include <QString>
#include <memory>

namespace tarnel
{

class CameraController;
class PreviewOverlayPresenter;
class SaveFolder;
class SegmentedControl;
class SoundEffects;
class StatusLine;
class ViewState;

class SnapshotControl : public QObject
{
    Q_OBJECT
  public:
    struct Parts {
        std::shared_ptr<CameraController> camera; // may be null (no engine)
        ViewState *view = nullptr;
        PreviewOverlayPresenter *overlays = nullptr;
        StatusLine *status = nullptr;
        SaveFolder *folder = nullptr;
        SoundEffects *sounds = nullptr;
        SegmentedControl *photoFormatSegmented = nullptr;
        std::shared_ptr<MovieFileSystem> files; // the real file system when null
    };

    // The parts are borrowed and must outlive the control.
    explicit SnapshotControl(Parts parts, QObject *parent = nullptr);
    ~SnapshotControl() override;

    // Every trigger (button, key, menu, the microscope's button) takes the same picture.
    void takeSnapshot();

    void photoFormatChanged();
    void refreshPhotoFormatSelection();

    // Blocks until the photos asked for are written and their messages shown. For tests.
    void finishPendingSnapshots();

  signals:
    // A photo has been written under its final name (after its messages).
    void photoSaved(const QString &path);

  private:
    void refuseWithoutFrame();
    void photoFinished(const PhotoResult &result);

    Parts parts_;
    std::unique_ptr<PhotoSaver> saver_;
};

} // namespace tarnel
