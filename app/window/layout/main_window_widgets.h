#pragma once
// The controls of the main window, as the layout builds them. Plain pointers: every widget
// belongs to its parent in the window, the preview surface to the window's shell.

#include "app/window/overlay/preview_surface.h"

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace tarnel
{

class PreviewContainer;
class SegmentedControl;
class TextBinder;
class ToggleSwitch;

struct MainWindowWidgets {
    // Preview
    PreviewContainer *previewContainer = nullptr;
    std::unique_ptr<PreviewSurface> preview;

    // Column
    QLabel *titleLabel = nullptr;
    QLabel *languageRowLabel = nullptr;
    QComboBox *languagePopup = nullptr;
    QLabel *cameraSectionLabel = nullptr;
    QLabel *deviceRowLabel = nullptr;
    QComboBox *devicePopup = nullptr;
    QPushButton *refreshButton = nullptr;
    QLabel *resolutionRowLabel = nullptr;
    QComboBox *resolutionPopup = nullptr;
    QLabel *captureSectionLabel = nullptr;
    QPushButton *snapButton = nullptr;
    SegmentedControl *photoFormatSegmented = nullptr;
    QPushButton *recordButton = nullptr;
    SegmentedControl *videoFormatSegmented = nullptr;
    QLabel *recIndicatorLabel = nullptr;
    QPushButton *openFolderButton = nullptr;
    QPushButton *chooseFolderButton = nullptr;
    QPushButton *fullscreenButton = nullptr;
    QLabel *imageZoomSectionLabel = nullptr;
    QPushButton *zoomOutButton = nullptr;
    QSlider *zoomSlider = nullptr;
    QPushButton *zoomInButton = nullptr;
    QPushButton *originalViewButton = nullptr;
    QLabel *viewSectionLabel = nullptr;
    QFrame *mirrorBox = nullptr;
    QLabel *mirrorCheckboxTitleLabel = nullptr;
    ToggleSwitch *mirrorSwitch = nullptr;
    QLabel *rotationLabel = nullptr;
    SegmentedControl *rotationSegmented = nullptr;
    QLabel *statusSectionLabel = nullptr;
    QLabel *statusLabel = nullptr;
};

// Builds the preview and the control column into `window` (which gets a horizontal layout).
// Every fixed text is bound to `texts`, so a language switch relabels it.
MainWindowWidgets buildMainWindowLayout(QWidget *window, TextBinder &texts);

} // namespace tarnel
