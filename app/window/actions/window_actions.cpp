/*
 * Creates one QAction, owned by this object, for each command in allCommands. Each action's
 * triggered signal re-emits commandTriggered with that command. A bound button triggers the action
 * rather than emitting the signal itself, so buttons, menus and shortcuts all reach
 * commandTriggered the same way.
 */
#include "app/window/actions/window_actions.h"

#include <QAbstractButton>
#include <QAction>

namespace tarnel
{
namespace
{

// Only the listed commands get an action; action() on any other throws std::out_of_range from
// map::at.
constexpr WindowCommand allCommands[] = {
    WindowCommand::SnapPhoto,
    WindowCommand::ToggleRecording,
    WindowCommand::ToggleFullscreen,
    WindowCommand::ExitFullscreen,
    WindowCommand::ZoomIn,
    WindowCommand::ZoomOut,
    WindowCommand::ResetZoom,
    WindowCommand::ShowCameraControls,
    WindowCommand::ToggleMirror,
    WindowCommand::RotateTo0,
    WindowCommand::RotateTo90,
    WindowCommand::RotateTo180,
    WindowCommand::RotateTo270,
    WindowCommand::OpenSaveFolder,
    WindowCommand::ShowKeyboardShortcuts,
    WindowCommand::ShowDiagnosticReport,
    WindowCommand::ShowAbout,
    WindowCommand::Quit,
};

} // namespace

WindowActions::WindowActions(QObject *parent) : QObject(parent)
{
    for (WindowCommand command : allCommands) {
        auto *action = new QAction(this);
        // The command is captured by value, so each action reports its own command.
        connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
        actions_.emplace(command, action);
    }
}

WindowActions::~WindowActions() = default;

QAction *WindowActions::action(WindowCommand command) const
{
    return actions_.at(command);
}

void WindowActions::trigger(WindowCommand command)
{
    action(command)->trigger();
}

void WindowActions::bindButton(QAbstractButton *button, WindowCommand command)
{
    // The button is recorded as a raw pointer together with its command.
    buttons_.emplace_back(button, command);
    // The connection's context is this object, so it is broken when either the button or this
    // object is destroyed.
    connect(button, &QAbstractButton::clicked, this, [this, command] { trigger(command); });
}

} // namespace tarnel
