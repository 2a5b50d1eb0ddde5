#pragma once
// The "Keyboard Shortcuts" help window: a small fixed-size window listing the keys of the
// shortcut table (shortcut_table.h) with their actions and an OK button (Return presses it), and its owner,
// which shows at most one of them and forgets it once it is closed. Texts are looked up in the current
// language when the window is built; key names are this platform's and stay untranslated.
//
// Thread: UI thread only.

#include <QDialog>
#include <QPointer>
#include <QString>

class QPushButton;

namespace tarnel
{

class ShortcutHelpWindow : public QDialog
{
    Q_OBJECT
  public:
    static constexpr int windowWidth = 520;
    // Tall enough for every listed row: 380 for seven.
    static int windowHeight();
    // The rows of the shortcut table the window lists.
    static int listedRowCount();

    explicit ShortcutHelpWindow(QWidget *parent = nullptr);

    QPushButton *okButton() const { return okButton_; }

  private:
    QPushButton *okButton_ = nullptr;
};

// Owns the help window: showKeyboardShortcuts() and closeKeyboardShortcutsWindow().
class ShortcutHelp
{
  public:
    // `mainWindow` (borrowed, may be gone later) parents and centres the help window.
    explicit ShortcutHelp(QWidget *mainWindow);
    ~ShortcutHelp();

    // Brings the visible window to the front, or builds and shows a new one.
    void showKeyboardShortcuts();
    void closeKeyboardShortcutsWindow();

    bool isVisible() const;
    ShortcutHelpWindow *window() const { return shortcutHelpWindow_; }

  private:
    QPointer<QWidget> mainWindow_;
    QPointer<ShortcutHelpWindow> shortcutHelpWindow_;
};

} // namespace tarnel
