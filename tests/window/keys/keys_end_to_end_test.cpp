// The keys as a user presses them: real key events through an X server (Xvfb) to the main
// window, typed by xdotool. Ctrl+F opens a window the size of the screen and Escape closes
// it, Ctrl+Shift+D asks for the diagnostic report, Ctrl+/ opens the shortcut list and Return
// closes it, and Space takes no snapshot while that list is up. Writes screenshots of the
// fullscreen preview and the list when TARNEL_SHOTS_DIR names a folder.

#include "tests/window/window_test_main.h"
#include "tests/window/window_test_support.h"

#include "app/core/settings_store.h"
#include "app/window/actions/window_actions.h"
#include "app/window/fullscreen/fullscreen_preview.h"
#include "app/window/fullscreen/tarnel_fullscreen_window.h"
#include "app/window/shortcut_help/shortcut_help_window.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>

Q_DECLARE_METATYPE(tarnel::WindowCommand)

namespace tarnel
{

class KeysEndToEndTest : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
    }

    void keysThroughTheXServer()
    {
        openSettings()->clear();
        WindowHarness h;
        h.finishLaunching();
        h.deliverFrame(960, 540);
        QSignalSpy commands(&h.window->actions(), &WindowActions::commandTriggered);
        FullscreenPreview &fullscreen = h.window->fullscreen();
        activate(h.window->window());

        // Ctrl+F: a window over the whole screen, as the X server sees it.
        type("ctrl+f");
        QTRY_VERIFY(fullscreen.isOpen());
        QPointer<TarnelFullscreenWindow> window = fullscreen.fullscreenWindow;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect screen = window->screen()->geometry();
        QTRY_COMPARE(xGeometry(window->winId()), screen);
        QVERIFY(QTest::qWaitForWindowActive(window));
        shoot(QStringLiteral("fullscreen"));

        // Escape: gone.
        type("Escape");
        QTRY_VERIFY(!fullscreen.isOpen());
        QTRY_VERIFY(!window);
        QCOMPARE(lastCommand(commands), WindowCommand::ExitFullscreen);

        // With no window manager, focus does not come back by itself.
        activate(h.window->window());
        type("ctrl+shift+d");
        QTRY_COMPARE(lastCommand(commands), WindowCommand::ShowDiagnosticReport);
        closeOtherWindows(h.window->window());
        activate(h.window->window());

        // Ctrl+/ belongs to the menu: the shortcut list; keys are the list's while it is up.
        type("ctrl+slash");
        QTRY_VERIFY(h.window->shortcutHelp().isVisible());
        ShortcutHelpWindow *help = h.window->shortcutHelp().window();
        QVERIFY(QTest::qWaitForWindowActive(help));
        shoot(QStringLiteral("shortcut-help"));
        const qsizetype before = commands.count();
        type("space");
        QTest::qWait(100);
        QCOMPARE(commands.count(), before);
        type("Return");
        QTRY_VERIFY(!h.window->shortcutHelp().window());
    }

  private:
    static void type(const char *keys)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
        QVERIFY(xdotool.waitForFinished(5000));
        QCOMPARE(xdotool.exitCode(), 0);
    }

    static void activate(QWidget *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    static void closeOtherWindows(QWidget *keep)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != keep && w->isVisible())
                w->close();
        }
    }

    static WindowCommand lastCommand(const QSignalSpy &spy)
    {
        return spy.isEmpty() ? WindowCommand::Quit : spy.last().at(0).value<WindowCommand>();
    }

    // The window's place and size by the X server's account.
    static QRect xGeometry(WId id)
    {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
        if (!info.waitForFinished(5000))
            return {};
        const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
        const auto field = [&](const char *name) {
            const QRegularExpression pattern(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
            return pattern.match(text).captured(1).toInt();
        };
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                     field("Height"));
    }

    // What the X server shows on the whole screen.
    static void shoot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TARNEL_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(100); // let the window paint
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name +
                                                                     QStringLiteral(".png")));
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::KeysEndToEndTest)
#include "keys_end_to_end_test.moc"
