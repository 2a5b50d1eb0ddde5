#pragma once
// The language choice: the language popup, the window's direction of writing, and what a
// switch relabels in place (bound texts, the camera controls, the Record button, the photo
// formats, the black message, the resolution placeholder) before it says "Language updated.".
//
// Thread: UI thread only.

#include <QObject>

namespace tarnel
{

struct MainWindowWidgets;
class CameraControlsPresenter;
class CameraSessionFlow;
class PreviewOverlayPresenter;
class RecordingControl;
class SnapshotControl;
class StatusLine;
class TextBinder;

// Gives the four half-row controls (Snap, Record and the two format controls) their width
// again; their titles change with the language.
void fitHalfRowControls(const MainWindowWidgets &widgets);

class LanguageSwitch : public QObject
{
    Q_OBJECT
  public:
    // Everything relabelled on a switch; borrowed, it must outlive the switch.
    struct Parts {
        TextBinder *texts = nullptr;
        CameraControlsPresenter *cameraControls = nullptr;
        RecordingControl *recording = nullptr;
        SnapshotControl *snapshots = nullptr;
        PreviewOverlayPresenter *overlays = nullptr;
        CameraSessionFlow *session = nullptr;
        StatusLine *status = nullptr;
    };

    // Lays the window out for the current language and fills the popup with the saved choice.
    LanguageSwitch(const MainWindowWidgets &widgets, Parts parts, QObject *parent = nullptr);

  signals:
    // The bound texts have been relabelled; the menu bar is built anew by whoever owns it.
    void menuOutdated();

  private:
    void fillLanguagePopup();
    void languageChosen();

    const MainWindowWidgets &widgets_;
    Parts parts_;
};

} // namespace tarnel
