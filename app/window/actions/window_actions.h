#pragma once
// One QAction for every window command. The buttons, the menu, the key filter and the
// microscope's buttons all trigger these actions, and the window carries out the command it
// is told of, so a command behaves the same whichever way it was given.
//
// Thread: UI thread only.

#include "app/window/actions/window_command.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <map>
#include <utility>
#include <vector>

class QAction;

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
    void trigger(WindowCommand command);
    // Clicking the button triggers the command.
    void bindButton(QAbstractButton *button, WindowCommand command);
    // Every button bound so far, with its command, in the order they were bound.
    const std::vector<std::pair<QPointer<QAbstractButton>, WindowCommand>> &boundButtons() const
    {
        return buttons_;
    }

  signals:
    void commandTriggered(WindowCommand command);

  private:
    std::map<WindowCommand, QAction *> actions_;
    std::vector<std::pair<QPointer<QAbstractButton>, WindowCommand>> buttons_;
};

} // namespace tarnel
