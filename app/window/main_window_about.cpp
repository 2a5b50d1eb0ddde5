// The about window and the diagnostic report; added with the report feature.

#include "app/window/main_window_controller.h"

namespace tarnel
{

void MainWindowController::closeDiagnosticReportWindow()
{
    // Nothing open yet.
}

} // namespace tarnel
