#include "app/window/keys/shortcut_rules.h"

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
    if (situation.suspended || situation.focus == ShortcutFocus::OpenPopup)
        return std::nullopt;
    // The keypad's "+" is the same "+"; a layout switch is no modifier.
    const Qt::KeyboardModifiers modifiers =
        stroke.modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (modifiers & Qt::MetaModifier)
        return std::nullopt;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const QString keyText = shortcutKeyText(stroke.key, stroke.text);

    if (shift && ctrl) {
        if (!alt && keyText == QLatin1String("d"))
            return WindowCommand::ShowDiagnosticReport;
        return std::nullopt;
    }
    if (alt)
        return std::nullopt;
    if (ctrl) {
        if (keyText == QLatin1String("r"))
            return WindowCommand::ToggleRecording;
        if (keyText == QLatin1String("f"))
            return WindowCommand::ToggleFullscreen;
        return std::nullopt; // Ctrl + "/", Ctrl + Q and the rest belong to the menu
    }
    if (stroke.key == Qt::Key_Escape)
        return situation.fullscreenOpen ? std::optional(WindowCommand::ExitFullscreen) : std::nullopt;
    // A text field keeps the characters typed into it.
    if (situation.focus == ShortcutFocus::TextEntry)
        return std::nullopt;
    if (stroke.key == Qt::Key_Space || keyText == QLatin1String(" "))
        return WindowCommand::SnapPhoto;
    if (keyText == QLatin1String("+") || keyText == QLatin1String("="))
        return WindowCommand::ZoomIn;
    if (keyText == QLatin1String("-") || keyText == QLatin1String("_"))
        return WindowCommand::ZoomOut;
    if (keyText == QLatin1String("0"))
        return WindowCommand::ResetZoom;
    return std::nullopt;
}

} // namespace tarnel
