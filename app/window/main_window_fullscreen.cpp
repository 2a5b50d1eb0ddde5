// The fullscreen preview. Wired to its button and the preview's double click; the fullscreen
// window itself is added with the fullscreen feature.

#include "app/window/main_window_controller.h"

namespace tarnel
{

void MainWindowController::fullscreenClicked()
{
    if (fullscreenImageView)
        exitFullscreenPreview();
    else
        enterFullscreenPreview();
}

void MainWindowController::enterFullscreenPreview()
{
    // Not built yet.
}

void MainWindowController::exitFullscreenPreview()
{
    // Not built yet.
}

void MainWindowController::syncFullscreenPreviewOverlays()
{
    // Nothing to mirror while no fullscreen window exists.
}

} // namespace tarnel
