#pragma once
// The application's menu bar: the TARNEL menu (About, Quit), File (Snap Photo, Start / Stop
// Recording, Open Save Folder), View (Enter / Exit Fullscreen, Zoom In, Zoom Out, Reset Zoom)
// and Help (Keyboard Shortcuts). Each item carries out the window's action for its command and
// shows its key. Titles are looked up in the current language when the menu is built, so a
// language switch builds it again.
//
// Items take their titles and keys from the shortcut table (shortcut_table.h). The keys the
// application's key filter reads (snapshot, recording, fullscreen, zoom) are only named by the
// menu; Ctrl + / and Ctrl + Q are the menu's own and work from every window of the application.
//
// Thread: UI thread only.

#include "app/window/actions/window_command.h"

#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenuBar;

namespace tarnel
{

// The window's action for a command; none when the window has none for it (the item is then
// disabled).
using WindowActionLookup = std::function<QAction *(WindowCommand)>;

struct MainMenuItem {
    bool separator = false;                           // a line between groups; the command is unused
    WindowCommand command = WindowCommand::ShowAbout; // its title and key: the shortcut table's row
};

struct MainMenuSection {
    QString chineseTitle;
    QString englishTitle; // the application menu's "TARNEL" is a name, shown as it is
    bool localizedTitle;
    std::vector<MainMenuItem> items;
};

// The menus and items, in order.
const std::vector<MainMenuSection> &mainMenuSections();

// Empties `bar` (deleting the menus it built before) and fills it in the current language.
void buildMainMenu(QMenuBar &bar, const WindowActionLookup &actionFor);

} // namespace tarnel
