// The shortcut tooltips of the window's buttons, bound so that a change of language relabels
// them in place. The layout binds the fixed labels itself.

#include "app/window/main_window_controller.h"

#include "app/window/actions/window_actions.h"
#include "app/window/keys/shortcut_table.h"

namespace tarnel
{
// Every button that gives a command with a key names the key in its tooltip.
void MainWindowController::applyShortcutTooltips()
{
    for (const auto &[button, command] : actions_->boundButtons()) {
        if (!button || shortcutTooltipFor(command).isEmpty())
            continue;
        texts_.bindComposed(button, TextBinder::Place::ToolTip,
                            [command = command] { return shortcutTooltipFor(command); });
    }
}

} // namespace tarnel
