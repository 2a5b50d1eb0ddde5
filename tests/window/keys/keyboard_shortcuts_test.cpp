// The key filter on real widgets (what has the keyboard is read from the application, menu
// shortcuts do not fire twice), the menu bar and the help window.

#include "tests/window/window_test_main.h"

#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/window/keys/keyboard_shortcut_filter.h"
#include "app/window/menu/main_menu.h"
#include "app/window/shortcut_help/shortcut_help_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <map>
#include <memory>

// Lets a QTest data column and QFETCH carry an optional command.
Q_DECLARE_METATYPE(std::optional<tarnel::WindowCommand>)

namespace tarnel
{

// The filter sees only what this target reports. The two flags let a test choose that state
// without real windows, and every command the filter performs is appended in order.
struct RecordingTarget : ShortcutTarget {
    bool auxiliaryWindowVisible() const override { return auxiliary; }
    bool fullscreenPreviewOpen() const override { return fullscreen; }
    void performShortcut(WindowCommand command) override { performed.append(int(command)); }
    bool auxiliary = false;
    bool fullscreen = false;
    QList<int> performed; // WindowCommand values, printable when a comparison fails
};

// A window with one control of each kind the filter tells apart.
struct ControlsWindow {
    // The controls are created by the member initialisers before this body runs. addWidget
    // reparents them into window, which then owns and deletes them.
    ControlsWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{button, combo, editableCombo, line, readOnlyLine})
            layout->addWidget(w);
        // The plain combo needs items to open a pop-up list in the comboPopup row.
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        // The editable combo and the read-only line give the filter the two cases it must tell
        // apart from their plain counterparts.
        editableCombo->setEditable(true);
        readOnlyLine->setReadOnly(true);
        window.show();
        window.activateWindow();
    }
    QWidget window;
    QPushButton *button = new QPushButton(QStringLiteral("Button"));
    QComboBox *combo = new QComboBox;
    QComboBox *editableCombo = new QComboBox;
    QLineEdit *line = new QLineEdit;
    QLineEdit *readOnlyLine = new QLineEdit;
};

class KeyboardShortcutsTest : public QObject
{
    Q_OBJECT
  private slots:
    void init() { openSettings()->clear(); }

    // The focus column is either a key of the controls map in the test or one of the states
    // comboPopup, menu, modal and help. Modifiers are stored as an int so the column is one plain
    // type.
    void filterReadsTheKeyboardsOwner_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<std::optional<WindowCommand>>("expected");
        const auto row = [](const char *name, const char *focus, int key, Qt::KeyboardModifiers modifiers,
                            bool fullscreen, std::optional<WindowCommand> expected) {
            QTest::newRow(name) << QString::fromLatin1(focus) << key << int(modifiers) << fullscreen
                                << expected;
        };
        // An empty optional means the filter must perform nothing and leave the key to the widget.
        const auto none = std::optional<WindowCommand>();
        row("button: space snaps", "button", Qt::Key_Space, Qt::NoModifier, false, WindowCommand::SnapPhoto);
        row("button: ctrl shift d", "button", Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, false,
            WindowCommand::ShowDiagnosticReport);
        row("closed pop-up button: space snaps", "combo", Qt::Key_Space, Qt::NoModifier, false,
            WindowCommand::SnapPhoto);
        row("closed pop-up button: ctrl f", "combo", Qt::Key_F, Qt::ControlModifier, false,
            WindowCommand::ToggleFullscreen);
        // A digit in an editable field is typing, but Ctrl combinations in the same field still
        // become commands.
        row("text field: 0 is typed", "line", Qt::Key_0, Qt::NoModifier, false, none);
        row("text field: ctrl r records", "line", Qt::Key_R, Qt::ControlModifier, false,
            WindowCommand::ToggleRecording);
        row("editable pop-up button: space is typed", "editableCombo", Qt::Key_Space, Qt::NoModifier, false,
            none);
        // A read-only field takes no typing, so 0 is treated as a shortcut again.
        row("read-only text: 0 resets", "readOnlyLine", Qt::Key_0, Qt::NoModifier, false,
            WindowCommand::ResetZoom);
        // Open pop-ups, menus, modal dialogs and a visible help window all keep every key from the
        // filter.
        row("open pop-up list: space", "comboPopup", Qt::Key_Space, Qt::NoModifier, false, none);
        row("open menu: ctrl f", "menu", Qt::Key_F, Qt::ControlModifier, false, none);
        row("modal window: space", "modal", Qt::Key_Space, Qt::NoModifier, false, none);
        row("help window visible: space", "help", Qt::Key_Space, Qt::NoModifier, false, none);
        // Escape is a command only while the target reports fullscreen open; otherwise it passes
        // on.
        row("fullscreen: esc leaves", "button", Qt::Key_Escape, Qt::NoModifier, true,
            WindowCommand::ExitFullscreen);
        row("no fullscreen: esc passes", "button", Qt::Key_Escape, Qt::NoModifier, false, none);
    }

    void filterReadsTheKeyboardsOwner()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, fullscreen);
        QFETCH(std::optional<WindowCommand>, expected);

        ControlsWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        RecordingTarget target;
        target.fullscreen = fullscreen;
        // The filter is created per row after the window is active and removed again when it goes
        // out of scope at the end of the row.
        KeyboardShortcutFilter filter(target);

        // The menu and the modal dialog exist in every row but are shown only in their own rows;
        // the dialog is parented to the window so it is modal to it.
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        QDialog modal(&w.window);
        QWidget *receiver = nullptr;
        const std::map<QString, QWidget *> controls = {{QStringLiteral("button"), w.button},
                                                       {QStringLiteral("combo"), w.combo},
                                                       {QStringLiteral("editableCombo"), w.editableCombo},
                                                       {QStringLiteral("line"), w.line},
                                                       {QStringLiteral("readOnlyLine"), w.readOnlyLine}};
        if (controls.count(focus)) {
            receiver = controls.at(focus);
            receiver->setFocus();
            // The filter reads focus from the application, so the test waits until the application
            // reports the new focus widget before sending the key.
            QTRY_COMPARE(QApplication::focusWidget(), receiver);
        } else if (focus == QLatin1String("comboPopup")) {
            w.combo->setFocus();
            w.combo->showPopup();
            QTRY_VERIFY(QApplication::activePopupWidget());
            // The key is sent to the open pop-up list itself, not to the combo that opened it.
            receiver = QApplication::activePopupWidget();
        } else if (focus == QLatin1String("menu")) {
            menu.popup(QPoint(10, 10));
            QTRY_VERIFY(QApplication::activePopupWidget());
            receiver = &menu;
        } else if (focus == QLatin1String("modal")) {
            modal.setModal(true);
            modal.show();
            QTRY_VERIFY(QApplication::activeModalWidget());
            receiver = &modal;
        } else if (focus == QLatin1String("help")) {
            // No help window is shown here. Only the target's flag is set and the key goes to an
            // ordinary button, so the flag alone must stop it.
            target.auxiliary = true;
            receiver = w.button;
        }
        // An unknown focus name leaves receiver null and fails here.
        QVERIFY(receiver);

        QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The exact list also checks that one press produces at most one command.
        QCOMPARE(target.performed, expected ? QList<int>{int(*expected)} : QList<int>{});
        // Only the plain text field row with no command checks that the digit was actually typed.
        if (focus == QLatin1String("line") && !expected)
            QCOMPARE(w.line->text(), QStringLiteral("0")); // the key reached the field
    }

    // A menu shortcut on a key the filter reads never fires as well; the menu's own keys still
    // work, and the shown-only keys do nothing without the filter.
    void menuKeysAndFilterActOnce()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new QMenuBar;
        layout->setMenuBar(bar);
        layout->addWidget(new QPushButton(QStringLiteral("focus")));
        // Only these four commands get actions; the lookup returns nullptr for every other
        // command.
        std::map<WindowCommand, QAction *> actions;
        std::map<WindowCommand, int> fired;
        for (WindowCommand c : {WindowCommand::SnapPhoto, WindowCommand::ToggleRecording, WindowCommand::Quit,
                                WindowCommand::ShowKeyboardShortcuts}) {
            actions[c] = new QAction(&window);
            connect(actions[c], &QAction::triggered, &window, [&fired, c] { ++fired[c]; });
        }
        buildMainMenu(*bar, [&](WindowCommand c) { return actions.count(c) ? actions[c] : nullptr; });
        // Any other shortcut of the window on a key the filter reads loses to the filter.
        QAction competing(&window);
        // A shortcut on the window itself, on a key the filter also reads.
        competing.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        window.addAction(&competing);
        QSignalSpy competingFired(&competing, &QAction::triggered);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(fired[WindowCommand::SnapPhoto] + fired[WindowCommand::ToggleRecording], 0);

        RecordingTarget target;
        {
            KeyboardShortcutFilter filter(target);
            QTest::keyClick(&window, Qt::Key_Space);
            QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_Slash, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        }
        // Ctrl+/ does not appear here because the filter left it to the menu.
        QCOMPARE(target.performed,
                 (QList<int>{int(WindowCommand::SnapPhoto), int(WindowCommand::ToggleRecording),
                             int(WindowCommand::ToggleFullscreen)}));
        QCOMPARE(competingFired.count(), 0);
        QCOMPARE(fired[WindowCommand::SnapPhoto] + fired[WindowCommand::ToggleRecording], 0);
        QCOMPARE(fired[WindowCommand::ShowKeyboardShortcuts], 1);

        // Removed with its owner: keys reach the widgets again.
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        // The filter's target receives nothing more after the filter is destroyed.
        QCOMPARE(target.performed.size(), 3);
        // Once the filter is gone, Ctrl+F reaches the window's own shortcut.
        QCOMPARE(competingFired.count(), 1);

        // Ctrl + Q from another window of the application.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Quit must fire even though other has the focus and no menu bar of its own.
        QTest::keyClick(&other, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(fired[WindowCommand::Quit], 1);
    }

    void menuBarItemsAndRebuild()
    {
        QMenuBar bar;
        QAction snap;
        QAction about;
        about.setEnabled(false);
        // Only Snap Photo and About have actions, so every other item is built without one.
        const WindowActionLookup lookup = [&](WindowCommand c) -> QAction * {
            return c == WindowCommand::SnapPhoto ? &snap : c == WindowCommand::ShowAbout ? &about : nullptr;
        };
        buildMainMenu(bar, lookup);
        const auto titles = [&] {
            QStringList list;
            for (QAction *menu : bar.actions())
                list << menu->text();
            return list;
        };
        QCOMPARE(titles(), (QStringList{"TARNEL", "File", "View", "Help"}));

        // Separators show as a pipe, and other items as text, an equals sign and the shortcut
        // text, which is empty when there is no shortcut.
        const auto itemsOf = [&](int index) {
            QStringList list;
            for (QAction *item : bar.actions().at(index)->menu()->actions())
                list << (item->isSeparator() ? QStringLiteral("|")
                                             : item->text() + QLatin1Char('=') + item->shortcut().toString());
            return list;
        };
        QCOMPARE(itemsOf(0), (QStringList{"About TARNEL=", "|", "Quit TARNEL=Ctrl+Q"}));
        QCOMPARE(itemsOf(1), (QStringList{"Snap Photo=Space", "Start / Stop Recording=Ctrl+R", "|",
                                          "Open Save Folder="}));
        QCOMPARE(itemsOf(2), (QStringList{"Enter / Exit Fullscreen=Ctrl+F", "|", "Zoom In=+", "Zoom Out=-",
                                          "Reset Zoom=0", "|", "Camera Controls=Ctrl+K"}));
        QCOMPARE(itemsOf(3), (QStringList{"Keyboard Shortcuts=Ctrl+/"}));

        // Items follow their action: triggering runs it, its enabled state is theirs, and an
        // item without an action is disabled.
        QAction *snapItem = bar.actions().at(1)->menu()->actions().at(0);
        QSignalSpy snapped(&snap, &QAction::triggered);
        snapItem->trigger();
        QCOMPARE(snapped.count(), 1);
        QVERIFY(!bar.actions().at(0)->menu()->actions().at(0)->isEnabled());
        about.setEnabled(true);
        QVERIFY(bar.actions().at(0)->menu()->actions().at(0)->isEnabled());
        // Start / Stop Recording has no action in this lookup, so its item is disabled.
        QVERIFY(!bar.actions().at(1)->menu()->actions().at(1)->isEnabled());

        // A language switch builds it again: new titles, the old menus gone.
        openSettings()->setValue(QString::fromLatin1(languageDefaultsKey), QStringLiteral("zh-Hans"));
        buildMainMenu(bar, lookup);
        QCOMPARE(titles(), (QStringList{"TARNEL", "文件", "视图", "帮助"}));
        // Exactly four direct QMenu children after the rebuild shows that the first build's menus
        // were removed, not kept beside the new ones.
        QCOMPARE(bar.findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 4);
        QCOMPARE(itemsOf(1).first(), QStringLiteral("拍照=Space"));
        // The item is fetched again because the earlier pointer belonged to a removed menu. The
        // spy count of 2 shows that the new item is bound to the same action.
        snapItem = bar.actions().at(1)->menu()->actions().at(0);
        snapItem->trigger();
        QCOMPARE(snapped.count(), 2);
    }

    void helpWindow()
    {
        QWidget main;
        main.setGeometry(100, 100, 1000, 700);
        main.show();
        // The help window is given the main window so it can centre itself on it.
        ShortcutHelp help(&main);
        help.showKeyboardShortcuts();
        QPointer<ShortcutHelpWindow> first = help.window();
        QVERIFY(first && help.isVisible());
        QCOMPARE(first->size(), QSize(520, 410)); // eight rows
        QCOMPARE(first->windowTitle(), QStringLiteral("Keyboard Shortcuts"));
        // Centred on the main window (give or take the platform's frame).
        QVERIFY((first->frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <= 6);
        QStringList texts;
        for (QLabel *label : first->findChildren<QLabel *>())
            texts << label->text();
        for (const char *text :
             {"Keyboard Shortcuts", "Shortcut", "Action", "Space", "Snap Photo", "Ctrl + R",
              "Start / Stop Recording", "Ctrl + F", "Enter / Exit Fullscreen", "Esc", "Exit Fullscreen", "+",
              "Zoom In", "-", "Zoom Out", "0", "Reset Zoom", "Ctrl + K", "Camera Controls"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        QVERIFY(first->okButton()->isDefault());

        // Asked again while visible: the same window.
        help.showKeyboardShortcuts();
        QCOMPARE(help.window(), first.data());

        // Return presses OK: closed and forgotten.
        QTest::keyClick(first, Qt::Key_Return);
        // Deletion may come after the key event, so the QPointer is polled.
        QTRY_VERIFY(!first);
        QVERIFY(!help.window() && !help.isVisible());

        // A hidden window is replaced by a new one.
        help.showKeyboardShortcuts();
        QPointer<ShortcutHelpWindow> second = help.window();
        second->hide();
        help.showKeyboardShortcuts();
        // The hidden window is destroyed when it is replaced, which turns its QPointer null.
        QVERIFY(!second && help.isVisible());
        help.closeKeyboardShortcutsWindow();
        QVERIFY(!help.window());
    }

    // A picture for a person to look at; only when TARNEL_SHOTS_DIR names a folder.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("TARNEL_SHOTS_DIR");
        if (folder.isEmpty())
            QSKIP("set TARNEL_SHOTS_DIR to write the picture");
        // Without a parent window there is nothing to centre on; the picture only needs the help
        // window itself.
        ShortcutHelp help(nullptr);
        help.showKeyboardShortcuts();
        // The short wait lets the window paint before it is grabbed.
        QTest::qWait(50);
        QVERIFY(help.window()->grab().save(folder + QStringLiteral("/shortcut-help.png")));
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::KeyboardShortcutsTest)
#include "keyboard_shortcuts_test.moc"
