/*
 * Installs itself as an application-wide event filter. For each key press or shortcut override
 * sent to a widget or window, it gathers the current situation (modal or auxiliary window, focus
 * kind, fullscreen state) and asks shortcutCommandFor() for a command. A matched shortcut override
 * is accepted so the key comes back as a key press, and only that press is forwarded to the
 * ShortcutTarget.
 */
#include "app/window/keys/keyboard_shortcut_filter.h"

#include "app/window/fullscreen/tarnel_fullscreen_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tarnel
{
namespace
{

// Read-only fields and non-editable combo boxes count as controls, so typed-character shortcuts
// still work there; a null widget is no text entry.
bool isTextEntry(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

} // namespace

KeyboardShortcutFilter::KeyboardShortcutFilter(ShortcutTarget &target, QObject *parent)
    : QObject(parent), target_(target)
{
    // The application object must exist before the filter is built.
    Q_ASSERT(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(this);
}

KeyboardShortcutFilter::~KeyboardShortcutFilter()
{
    // Guarded because the application may already be gone when the filter is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

ShortcutFocus KeyboardShortcutFilter::currentFocus()
{
    // A combo box's list and every menu are pop-ups that take the keys themselves.
    if (QApplication::activePopupWidget())
        return ShortcutFocus::OpenPopup;
    const QWidget *focus = QApplication::focusWidget();
    // The menu bar in keyboard navigation holds the focus with no pop-up open.
    if (qobject_cast<const QMenuBar *>(focus) || qobject_cast<const QMenu *>(focus))
        return ShortcutFocus::OpenPopup;
    return isTextEntry(focus) ? ShortcutFocus::TextEntry : ShortcutFocus::Control;
}

ShortcutSituation KeyboardShortcutFilter::currentSituation() const
{
    ShortcutSituation situation;
    situation.suspended = QApplication::activeModalWidget() != nullptr || target_.auxiliaryWindowVisible();
    situation.focus = currentFocus();
    situation.fullscreenOpen = target_.fullscreenPreviewOpen();
    // True only when the active window is the fullscreen one, which presentOn() activates.
    situation.fullscreenHasKeyboard =
        situation.fullscreenOpen && qobject_cast<TarnelFullscreenWindow *>(QApplication::activeWindow());
    return situation;
}

std::optional<WindowCommand> KeyboardShortcutFilter::commandFor(const QKeyEvent &event) const
{
    return shortcutCommandFor(KeyStroke{event.key(), event.text(), event.modifiers()}, currentSituation());
}

bool KeyboardShortcutFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Key events addressed to other objects pass on untouched.
    if (!watched->isWidgetType() && !watched->isWindowType())
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const std::optional<WindowCommand> command = commandFor(*keyEvent);
    if (!command)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key before any menu shortcut matches it; it then arrives as a key press.
        keyEvent->accept();
        return true;
    }
    keyEvent->accept();
    // Runs only on the key press, so one stroke gives one command.
    target_.performShortcut(*command);
    return true;
}

} // namespace tarnel
