// The key rules as one table: key, modifiers, what has the keyboard and whether the fullscreen
// preview is open, against the command expected (or none: the key is passed on).

#include "app/window/keys/shortcut_rules.h"
#include "app/window/keys/shortcut_table.h"

#include <gtest/gtest.h>
#include <set>

namespace tarnel
{
namespace
{

using Focus = ShortcutFocus;
// Short aliases keep each row of the table on one line; Keypad is the flag Qt sets for number-pad
// keys, and the rows expect keypad + and keypad 0 to act like the main keys.
constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Meta = Qt::MetaModifier;
constexpr auto Keypad = Qt::KeypadModifier;
using C = WindowCommand;

// One row of the table; the last two fields default to false, so most rows give seven values and
// only the dialog and help-window rows add one or two more.
struct Case {
    const char *name;
    int key;
    const char *text; // what X11 puts in the event's text
    Qt::KeyboardModifiers modifiers;
    Focus focus;
    bool fullscreen;
    // std::nullopt means the rules claim no command, and the key goes on to the focused widget or
    // the menu.
    std::optional<WindowCommand> expected;
    // Rows for an open dialog, help or modal window set this; with it set, every such row passes
    // its key except Esc when the fullscreen window still has the keyboard.
    bool suspended = false;
    // Only the two help-window rows set this, together with suspended; then Esc in fullscreen
    // still exits while Space passes.
    bool fullscreenHasKeyboard = false;
};

// Pairs of rows pin the edges. Shift does not block Space, + or _, but Ctrl, Alt or Meta added to
// a plain key, or an extra modifier on a Ctrl chord, makes it pass. A text field or pop-up keeps
// plain keys, yet Ctrl+R and fullscreen Esc still work from a text field. The last two rows show
// that an unknown key is matched by its text, while a key code of 0 with only a control character
// matches nothing.
const Case cases[] = {
    {"space snaps", Qt::Key_Space, " ", None, Focus::Control, false, C::SnapPhoto},
    {"shift does not block space", Qt::Key_Space, " ", Shift, Focus::Control, false, C::SnapPhoto},
    {"ctrl space passes", Qt::Key_Space, " ", Ctrl, Focus::Control, false, std::nullopt},
    {"alt space passes", Qt::Key_Space, " ", Alt, Focus::Control, false, std::nullopt},
    {"super space is the desktop's", Qt::Key_Space, " ", Meta, Focus::Control, false, std::nullopt},
    {"space in the fullscreen view snaps", Qt::Key_Space, " ", None, Focus::Control, true, C::SnapPhoto},
    {"shift = reads +", Qt::Key_Plus, "+", Shift, Focus::Control, false, C::ZoomIn},
    {"= zooms in like +", Qt::Key_Equal, "=", None, Focus::Control, false, C::ZoomIn},
    {"keypad +", Qt::Key_Plus, "+", Keypad, Focus::Control, false, C::ZoomIn},
    {"-", Qt::Key_Minus, "-", None, Focus::Control, false, C::ZoomOut},
    {"_ zooms out like -", Qt::Key_Underscore, "_", Shift, Focus::Control, false, C::ZoomOut},
    {"0 resets", Qt::Key_0, "0", None, Focus::Control, false, C::ResetZoom},
    {"keypad 0 resets", Qt::Key_0, "0", Keypad, Focus::Control, false, C::ResetZoom},
    {"shift 0 is ) on a US layout", Qt::Key_ParenRight, ")", Shift, Focus::Control, false, std::nullopt},
    {"alt + passes", Qt::Key_Plus, "+", Alt | Shift, Focus::Control, false, std::nullopt},
    {"ctrl + passes", Qt::Key_Plus, "", Ctrl | Shift, Focus::Control, false, std::nullopt},
    {"plain r passes", Qt::Key_R, "r", None, Focus::Control, false, std::nullopt},
    {"ctrl r records", Qt::Key_R, "\x12", Ctrl, Focus::Control, false, C::ToggleRecording},
    {"ctrl f opens fullscreen", Qt::Key_F, "\x06", Ctrl, Focus::Control, false, C::ToggleFullscreen},
    {"ctrl f in fullscreen toggles", Qt::Key_F, "\x06", Ctrl, Focus::Control, true, C::ToggleFullscreen},
    {"ctrl alt r passes", Qt::Key_R, "\x12", Ctrl | Alt, Focus::Control, false, std::nullopt},
    {"ctrl shift r passes", Qt::Key_R, "\x12", Ctrl | Shift, Focus::Control, false, std::nullopt},
    {"ctrl k opens the camera controls", Qt::Key_K, "\x0b", Ctrl, Focus::Control, false,
     C::ShowCameraControls},
    {"ctrl k while a dialog is up passes", Qt::Key_K, "\x0b", Ctrl, Focus::Control, false, std::nullopt,
     true},
    {"plain k passes", Qt::Key_K, "k", None, Focus::Control, false, std::nullopt},
    {"ctrl / is the menu's", Qt::Key_Slash, "\x1f", Ctrl, Focus::Control, false, std::nullopt},
    {"ctrl q is the menu's", Qt::Key_Q, "\x11", Ctrl, Focus::Control, false, std::nullopt},
    {"ctrl shift d opens the report", Qt::Key_D, "\x04", Ctrl | Shift, Focus::Control, false,
     C::ShowDiagnosticReport},
    {"ctrl shift alt d passes", Qt::Key_D, "\x04", Ctrl | Shift | Alt, Focus::Control, false, std::nullopt},
    {"ctrl d passes", Qt::Key_D, "\x04", Ctrl, Focus::Control, false, std::nullopt},
    {"shift d passes", Qt::Key_D, "D", Shift, Focus::Control, false, std::nullopt},
    {"ctrl shift super d passes", Qt::Key_D, "\x04", Ctrl | Shift | Meta, Focus::Control, false,
     std::nullopt},
    {"esc leaves fullscreen", Qt::Key_Escape, "\x1b", None, Focus::Control, true, C::ExitFullscreen},
    {"esc without fullscreen passes", Qt::Key_Escape, "\x1b", None, Focus::Control, false, std::nullopt},
    {"ctrl esc passes", Qt::Key_Escape, "\x1b", Ctrl, Focus::Control, true, std::nullopt},
    {"text field keeps space", Qt::Key_Space, " ", None, Focus::TextEntry, false, std::nullopt},
    {"text field keeps 0", Qt::Key_0, "0", None, Focus::TextEntry, false, std::nullopt},
    {"text field keeps -", Qt::Key_Minus, "-", None, Focus::TextEntry, false, std::nullopt},
    {"ctrl r records from a text field", Qt::Key_R, "\x12", Ctrl, Focus::TextEntry, false,
     C::ToggleRecording},
    {"esc in a text field leaves fullscreen", Qt::Key_Escape, "\x1b", None, Focus::TextEntry, true,
     C::ExitFullscreen},
    {"open pop-up keeps space", Qt::Key_Space, " ", None, Focus::OpenPopup, false, std::nullopt},
    {"open pop-up keeps ctrl f", Qt::Key_F, "\x06", Ctrl, Focus::OpenPopup, false, std::nullopt},
    {"open pop-up keeps esc", Qt::Key_Escape, "\x1b", None, Focus::OpenPopup, true, std::nullopt},
    {"help or modal window: space passes", Qt::Key_Space, " ", None, Focus::Control, false, std::nullopt,
     true},
    {"help or modal window: ctrl shift d passes", Qt::Key_D, "\x04", Ctrl | Shift, Focus::Control, false,
     std::nullopt, true},
    {"help or modal window: esc passes", Qt::Key_Escape, "\x1b", None, Focus::Control, true, std::nullopt,
     true},
    {"help window behind the fullscreen window: esc still leaves", Qt::Key_Escape, "\x1b", None,
     Focus::Control, true, C::ExitFullscreen, true, true},
    {"help window behind the fullscreen window: space passes", Qt::Key_Space, " ", None, Focus::Control, true,
     std::nullopt, true, true},
    {"unknown key falls back to its text", Qt::Key_unknown, "=", None, Focus::Control, false, C::ZoomIn},
    {"no key and a control character", 0, "\x04", Ctrl | Shift, Focus::Control, false, std::nullopt},
};

TEST(ShortcutRules, TableOfKeys)
{
    for (const Case &c : cases) {
        // Names the row in any failure message, since every row runs in this one loop.
        SCOPED_TRACE(c.name);
        // The braces follow ShortcutSituation's field order: suspended, focus, fullscreen, then
        // whether the fullscreen window has the keyboard.
        const ShortcutSituation situation{c.suspended, c.focus, c.fullscreen, c.fullscreenHasKeyboard};
        const auto command =
            shortcutCommandFor(KeyStroke{c.key, QString::fromLatin1(c.text), c.modifiers}, situation);
        // Comparing optionals checks both that a command was chosen and which one.
        EXPECT_EQ(command, c.expected);
    }
}

// A row added to the table is a working key at once: each key the filter handles, pressed as
// the table writes it, gives the row's command, and no row's key is taken twice.
TEST(ShortcutRules, EveryKeyOfTheTableGivesItsCommand)
{
    // Combined key codes seen so far, used to catch two rows bound to the same chord.
    std::set<int> keys;
    for (const ShortcutRow &row : shortcutTable()) {
        // Rows without a key cannot be pressed and are skipped.
        if (!row.hasKey())
            continue;
        SCOPED_TRACE(row.keyName);
        // insert() reports false for a combined value already present; toCombined folds the
        // modifiers in, so D and Ctrl+Shift+D count as different keys.
        EXPECT_TRUE(keys.insert(row.key.toCombined()).second) << "key used twice";
        // Rows scoped to an open fullscreen preview are pressed with it open, so a fullscreen-only
        // key is checked where it can act; the fourth field keeps its default.
        const ShortcutSituation situation{false, Focus::Control, row.scope == ShortcutScope::FullscreenOpen};
        // The text is empty here, so each table key must be recognised from its key code and
        // modifiers alone.
        const auto command =
            shortcutCommandFor(KeyStroke{row.key.key(), QString(), row.key.keyboardModifiers()}, situation);
        // A key handled by anything but the key filter must get no command from the rules, which
        // leaves it to its own handler.
        if (row.handler == ShortcutHandler::KeyFilter)
            EXPECT_EQ(command, row.command);
        else
            EXPECT_EQ(command, std::nullopt); // the menu's own key
    }
}

// Each call gives a key code and the event's text, and expects the character a rule is matched
// against, or an empty string for a key with no character.
TEST(ShortcutRules, KeyTextIsTheUnmodifiedCharacterLowerCased)
{
    // The text is a control byte, so the letter is taken from the key code instead and
    // lower-cased.
    EXPECT_EQ(shortcutKeyText(Qt::Key_D, QStringLiteral("\x04")), QStringLiteral("d"));
    // With no text at all, the character still comes from the key code.
    EXPECT_EQ(shortcutKeyText(Qt::Key_Plus, QString()), QStringLiteral("+"));
    // Lower-casing also covers letters outside ASCII.
    EXPECT_EQ(shortcutKeyText(Qt::Key_Adiaeresis, QStringLiteral("Ä")), QStringLiteral("ä"));
    // A raw key code with no named Qt::Key_ constant goes through the same path as the named ones.
    EXPECT_EQ(shortcutKeyText(0x0416, QStringLiteral("Ж")), QStringLiteral("ж"));
    // Escape gives an empty string even though its event carries a character, so it is never
    // matched as text.
    EXPECT_EQ(shortcutKeyText(Qt::Key_Escape, QStringLiteral("\x1b")), QString());
    // For an unknown key the text is the only source and is used as it is.
    EXPECT_EQ(shortcutKeyText(Qt::Key_unknown, QStringLiteral("+")), QStringLiteral("+"));
    // A function key with no text also gives an empty string.
    EXPECT_EQ(shortcutKeyText(Qt::Key_F1, QString()), QString());
}

} // namespace
} // namespace tarnel
