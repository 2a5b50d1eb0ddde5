#pragma once
// The application-wide key filter: sees every key press of the application before the focused
// widget and the menu shortcuts do, and turns the ones that stand for a window command
// (shortcut_rules.h) into that command. It is the one place that reads Escape: the fullscreen
// preview's window and image views leave it alone. Installed on the application once by its owner and
// removed when the owner destroys it.
//
// Thread: UI thread only.

#include "app/window/keys/shortcut_rules.h"

#include <QObject>

class QKeyEvent;
class QWidget;

namespace tarnel
{

// The window's side: the facts the rules need that only the window knows, and where the
// commands go.
class ShortcutTarget
{
  public:
    virtual ~ShortcutTarget() = default;
    // The help window or the about window is visible: the shortcuts are off.
    virtual bool auxiliaryWindowVisible() const = 0;
    virtual bool fullscreenPreviewOpen() const = 0;
    virtual void performShortcut(WindowCommand command) = 0;
};

class KeyboardShortcutFilter : public QObject
{
    Q_OBJECT
  public:
    // Installs itself on the application; `target` must outlive the filter.
    explicit KeyboardShortcutFilter(ShortcutTarget &target, QObject *parent = nullptr);
    ~KeyboardShortcutFilter() override;

    // What has the keyboard now: an open pop-up, an editable text field, or anything else.
    static ShortcutFocus currentFocus();
    // What the rules see for a key press right now.
    ShortcutSituation currentSituation() const;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::optional<WindowCommand> commandFor(const QKeyEvent &event) const;

    ShortcutTarget &target_;
};

} // namespace tarnel
