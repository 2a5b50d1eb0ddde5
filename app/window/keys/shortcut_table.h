#pragma once
// Every keyboard shortcut of the window, and the title of every command the menu shows, in one
// table: the key, the command it gives, the label the menu and the help window show, and who
// acts on the key. The key rules (shortcut_rules.h), the menu bar, the buttons' tooltips and
// the "Keyboard Shortcuts" window all read it, so a row added here reaches all four: a row the
// key filter handles and that has a label is listed in the help window, shown beside its menu
// item (where the menu names the command) and in the tooltip of the button bound to the command.
// A new command with a key takes: its WindowCommand and action (window_actions.cpp), a row here,
// its place in a menu section (main_menu.cpp), and its title's row in the text table.
//
// Constant data; read from any thread.

#include "app/window/actions/window_command.h"

#include <QKeyCombination>
#include <QString>
#include <span>

namespace tarnel
{

// Who acts on a row's key.
enum class ShortcutHandler {
    None,      // no key: a menu title only
    KeyFilter, // the application-wide key filter, before any widget or menu; the menu only shows it
    Menu,      // the menu item's own key, working from every window of the application
};

// When the key filter takes the key.
enum class ShortcutScope {
    Always,
    FullscreenOpen, // only while the fullscreen preview is open; passed on otherwise
};

struct ShortcutRow {
    WindowCommand command;
    // The key with Ctrl (and Shift) as needed; Shift is ignored for keys without Ctrl, so "+"
    // is the key Shift + "=" gives. Empty for a title without a key.
    QKeyCombination key;
    // A second key for the same command ("=" for "+"); empty for none.
    QKeyCombination alternativeKey;
    // The key's name in Chinese when a tooltip looks the name up in the current language (the
    // text table holds its other languages); nullptr: the tooltip shows keyName as it is.
    const char *chineseKeyName;
    const char *keyName;      // as the help window shows the key, in every language; nullptr without a key
    const char *chineseLabel; // the command's title in the menu and the help window; nullptr: none
    const char *englishLabel;
    ShortcutHandler handler;
    ShortcutScope scope = ShortcutScope::Always;

    bool hasKey() const { return handler != ShortcutHandler::None; }
    // The help window lists the keys the filter handles that have a title.
    bool listedInHelp() const { return handler == ShortcutHandler::KeyFilter && englishLabel; }
    QString label() const;          // the title in the current language
    QString tooltipKeyName() const; // the key name in the current language
};

std::span<const ShortcutRow> shortcutTable();

// The row of `command` (its first, when it has several); nullptr when the table has none.
const ShortcutRow *shortcutRowFor(WindowCommand command);

// The tooltip of a button that gives `command`: "Shortcut: " and the key, in the current
// language; empty when the command has no key or its key is not the filter's.
QString shortcutTooltipFor(WindowCommand command);

} // namespace tarnel
