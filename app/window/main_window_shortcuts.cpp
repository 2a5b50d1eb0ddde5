// Keyboard shortcuts and the main menu; added with the shortcut feature.

#include "app/window/main_window_controller.h"

namespace tarnel
{

void MainWindowController::installMainMenu()
{
    // Not built yet.
}

void MainWindowController::installKeyboardShortcutMonitor()
{
    // Not built yet.
}

} // namespace tarnel
