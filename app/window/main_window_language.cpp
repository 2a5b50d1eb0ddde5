// Switching the interface language; added with the language feature.

#include "app/window/main_window_controller.h"

namespace tarnel
{

void MainWindowController::languageChanged()
{
    // Not built yet.
}

} // namespace tarnel
