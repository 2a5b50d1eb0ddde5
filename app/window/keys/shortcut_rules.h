#pragma once
// Which window command a key press stands for, decided from the key, its modifiers and what the
// application shows at that moment, by the keys of the shortcut table (shortcut_table.h). Pure
// rules, no widgets: the key filter gathers the facts and asks here.
//
// Keys are named by their key text: the character the key produces with Shift but without Ctrl
// or Alt, lower-cased (Shift + "=" reads "+", Ctrl + Shift + D reads "d"). Ctrl plays both the
// command and the control role; Alt is the option key; the Super (Meta) key belongs to the
// desktop, so any key with it held is left alone.

#include "app/window/actions/window_command.h"

#include <QString>
#include <Qt>
#include <optional>

namespace tarnel
{

// One key press as the event reports it.
struct KeyStroke {
    int key = 0;  // Qt::Key; for a printable key, its character (Shift applied, Ctrl not)
    QString text; // the event's text: with Ctrl held on X11 a control character, often empty
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// What has the keyboard when the key arrives.
enum class ShortcutFocus {
    Control,   // a button, slider, closed pop-up button, the preview, the fullscreen view or nothing
    TextEntry, // an editable text field: plain characters are typed into it
    OpenPopup, // an open menu or pop-up list, or the menu bar in keyboard navigation: it takes every key
};

struct ShortcutSituation {
    // A modal window is up, or the help or about window is visible: every key is passed on.
    bool suspended = false;
    ShortcutFocus focus = ShortcutFocus::Control;
    bool fullscreenOpen = false;
    // The fullscreen preview's window has the keyboard: it lies above every other window, so
    // its own key (Escape) still leaves it while the help window is up.
    bool fullscreenHasKeyboard = false;
};

// The key text of a key press (see above); empty when the key produces no character.
QString shortcutKeyText(int key, const QString &text);

// The command the key press stands for, or none to pass the key on to the focused widget,
// the menu and the platform.
std::optional<WindowCommand> shortcutCommandFor(const KeyStroke &stroke, const ShortcutSituation &situation);

} // namespace tarnel
