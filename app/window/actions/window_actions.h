#pragma once
// One QAction for every window command. The buttons, the menu, the key filter and the
// microscope's buttons all trigger these actions, and the window carries out the command it
// is told of, so a command behaves the same whichever way it was given.
//
// Thread: UI thread only.

#include "app/window/window_command.h"

#include <QObject>
#include <map>

class QAction;
class QAbstractButton;

namespace tarnel
{

class WindowActions : public QObject
{
    Q_OBJECT
  public:
    explicit WindowActions(QObject *parent = nullptr);
    ~WindowActions() override;

    QAction *action(WindowCommand command) const;
    // Carries out the command as if its action had been chosen (disabled actions do nothing).
    // Actions chosen in a menu come from the menu.
    void trigger(WindowCommand command, CommandOrigin origin);
    // Clicking the button triggers the command.
    void bindButton(QAbstractButton *button, WindowCommand command);

  signals:
    void commandTriggered(WindowCommand command, CommandOrigin origin);

  private:
    std::map<WindowCommand, QAction *> actions_;
    CommandOrigin pendingOrigin_ = CommandOrigin::Menu;
};

} // namespace tarnel
