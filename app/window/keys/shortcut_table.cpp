/*
 * Holds the shortcut table, one row per window command in help-window order, and the lookups built
 * on it. The key filter scans the rows through shortcutTable() and acts only on KeyFilter rows,
 * skipping Menu and None rows. shortcutRowFor() finds a command's row, and label() and
 * tooltipKeyName() choose the Chinese or English text through localized(). shortcutTooltipFor()
 * combines these into the tooltip text for commands the filter handles.
 */
#include "app/window/keys/shortcut_table.h"

#include "app/core/localization.h"

namespace tarnel
{
namespace
{

using enum ShortcutHandler;
using C = WindowCommand;

// An empty combination: keyMatches() rejects it, so a row's key or alternative set to noKey never
// matches anything.
constexpr QKeyCombination noKey{};

// Columns: command; key; alternative key; the key's name in Chinese where a tooltip looks the
// name up; the key's name; the title in Chinese and in English; who handles the key; when.
// In the help window's order; the menu's order is the menu's (main_menu.cpp).
// clang-format off
const ShortcutRow rows[] = {
    {C::SnapPhoto,             Qt::Key_Space,                   noKey,              "空格键",   "Space",            "拍照",            "Snap Photo",              KeyFilter},
    {C::ToggleRecording,       Qt::CTRL | Qt::Key_R,            noKey,              "Ctrl + R", "Ctrl + R",         "开始 / 停止录像", "Start / Stop Recording",  KeyFilter},
    {C::ToggleFullscreen,      Qt::CTRL | Qt::Key_F,            noKey,              "Ctrl + F", "Ctrl + F",         "进入 / 退出全屏", "Enter / Exit Fullscreen", KeyFilter},
    {C::ExitFullscreen,        Qt::Key_Escape,                  noKey,              nullptr,    "Esc",              "退出全屏",        "Exit Fullscreen",         KeyFilter, ShortcutScope::FullscreenOpen},
    {C::ZoomIn,                Qt::Key_Plus,                    Qt::Key_Equal,      nullptr,    "+",                "放大",            "Zoom In",                 KeyFilter},
    {C::ZoomOut,               Qt::Key_Minus,                   Qt::Key_Underscore, nullptr,    "-",                "缩小",            "Zoom Out",                KeyFilter},
    {C::ResetZoom,             Qt::Key_0,                       noKey,              nullptr,    "0",                "重置缩放",        "Reset Zoom",              KeyFilter},
    {C::ShowCameraControls,    Qt::CTRL | Qt::Key_K,            noKey,              nullptr,    "Ctrl + K",         "摄像头控制",      "Camera Controls",         KeyFilter},
    // Listed in no menu and in no help row: the report window names it itself.
    {C::ShowDiagnosticReport,  Qt::CTRL | Qt::SHIFT | Qt::Key_D, noKey,             nullptr,    "Ctrl + Shift + D", nullptr,           nullptr,                   KeyFilter},
    {C::ShowKeyboardShortcuts, Qt::CTRL | Qt::Key_Slash,        noKey,              nullptr,    "Ctrl + /",         "键盘快捷键",      "Keyboard Shortcuts",      Menu},
    {C::Quit,                  Qt::CTRL | Qt::Key_Q,            noKey,              nullptr,    "Ctrl + Q",         "退出 TARNEL",     "Quit TARNEL",             Menu},
    {C::ShowAbout,             noKey,                           noKey,              nullptr,    nullptr,            "关于 TARNEL",     "About TARNEL",            None},
    {C::OpenSaveFolder,        noKey,                           noKey,              nullptr,    nullptr,            "打开保存文件夹",  "Open Save Folder",        None},
};
// clang-format on

} // namespace

// Empty for a row with no English title, such as the diagnostic report; otherwise the localized
// title.
QString ShortcutRow::label() const
{
    return englishLabel ? localized(QString::fromUtf8(chineseLabel), QString::fromUtf8(englishLabel))
                        : QString();
}

// The key's name for tooltips: the Chinese name when the row has one and localized() chooses it,
// else the plain name; empty when the row has no key name.
QString ShortcutRow::tooltipKeyName() const
{
    if (!keyName)
        return {};
    const QString name = QString::fromUtf8(keyName);
    return chineseKeyName ? localized(QString::fromUtf8(chineseKeyName), name) : name;
}

std::span<const ShortcutRow> shortcutTable()
{
    return rows;
}

// Linear scan that returns the first row with that command, or null when no row has it.
const ShortcutRow *shortcutRowFor(WindowCommand command)
{
    for (const ShortcutRow &row : rows) {
        if (row.command == command)
            return &row;
    }
    return nullptr;
}

// Only keys the filter handles get a tooltip, so Menu and None rows and unknown commands give an
// empty string; ToggleFullscreen gives the localized word followed by ": Ctrl + F".
QString shortcutTooltipFor(WindowCommand command)
{
    const ShortcutRow *row = shortcutRowFor(command);
    if (!row || row->handler != KeyFilter)
        return {};
    return localized(QStringLiteral("快捷键"), QStringLiteral("Shortcut")) + QStringLiteral(": ") +
           row->tooltipKeyName();
}

} // namespace tarnel
