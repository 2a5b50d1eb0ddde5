#include "app/window/keys/shortcut_rules.h"

#include "app/window/keys/shortcut_table.h"

namespace tarnel
{
namespace
{

bool isPrintable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    }
    return true;
}

// A key that produces a character (its key code is the character), as opposed to Escape and
// the other special keys.
bool isCharacterKey(Qt::Key key)
{
    return key >= 0x20 && key <= 0x10FFFF;
}

// Shift only counts where the row asks for it together with Ctrl: for a key without Ctrl it is
// part of typing the character ("+" is Shift + "="). Alt plays no part in any row.
bool modifiersMatch(Qt::KeyboardModifiers wanted, Qt::KeyboardModifiers held)
{
    if (held & Qt::AltModifier)
        return false;
    if (!(wanted & Qt::ControlModifier))
        return !(held & Qt::ControlModifier);
    return (held & (Qt::ControlModifier | Qt::ShiftModifier)) ==
           (wanted & (Qt::ControlModifier | Qt::ShiftModifier));
}

bool keyMatches(QKeyCombination wanted, int key, const QString &keyText)
{
    if (wanted.key() == Qt::Key_unknown || wanted.toCombined() == 0)
        return false;
    if (isCharacterKey(wanted.key()))
        return keyText == shortcutKeyText(wanted.key(), QString());
    return key == wanted.key();
}

} // namespace

QString shortcutKeyText(int key, const QString &text)
{
    // Printable keys carry their character as the key code (Qt::Key_A is 'A', Qt::Key_Plus is
    // '+'), whatever Ctrl does to the text; special keys start at 0x01000000.
    if (key >= 0x20 && key <= 0x10FFFF) {
        const char32_t character = static_cast<char32_t>(key);
        return QString::fromUcs4(&character, 1).toLower();
    }
    return isPrintable(text) ? text.toLower() : QString();
}

std::optional<WindowCommand> shortcutCommandFor(const KeyStroke &stroke, const ShortcutSituation &situation)
{
    if (situation.focus == ShortcutFocus::OpenPopup)
        return std::nullopt;
    // The keypad's "+" is the same "+"; a layout switch is no modifier.
    const Qt::KeyboardModifiers modifiers =
        stroke.modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (modifiers & Qt::MetaModifier)
        return std::nullopt;
    const QString keyText = shortcutKeyText(stroke.key, stroke.text);
    for (const ShortcutRow &row : shortcutTable()) {
        if (row.handler != ShortcutHandler::KeyFilter)
            continue;
        const bool fullscreenOnly = row.scope == ShortcutScope::FullscreenOpen;
        if (fullscreenOnly && !situation.fullscreenOpen)
            continue;
        // While the help window or a modal window is up the keys are theirs; the fullscreen
        // window, above them all, keeps its own way out when it has the keyboard.
        if (situation.suspended && !(fullscreenOnly && situation.fullscreenHasKeyboard))
            continue;
        if (!modifiersMatch(row.key.keyboardModifiers(), modifiers))
            continue;
        // A text field keeps the characters typed into it.
        const bool typedKey = isCharacterKey(row.key.key()) && !(modifiers & Qt::ControlModifier);
        if (typedKey && situation.focus == ShortcutFocus::TextEntry)
            continue;
        if (keyMatches(row.key, stroke.key, keyText) || keyMatches(row.alternativeKey, stroke.key, keyText))
            return row.command;
    }
    return std::nullopt;
}

} // namespace tarnel
