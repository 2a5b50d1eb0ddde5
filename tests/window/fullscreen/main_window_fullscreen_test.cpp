// The fullscreen preview inside the main window: every way in and out through the window's
// buttons, keys and menu with every field cleared, and the preview's picture and overlays drawn
// on the fullscreen window too.

#include "tests/window/window_test_main.h"
#include "tests/window/window_test_support.h"

#include "app/core/settings_store.h"
#include "app/window/actions/window_actions.h"
#include "app/window/fullscreen/fullscreen_preview.h"
#include "app/window/fullscreen/tarnel_fullscreen_window.h"
#include "app/window/shortcut_help/shortcut_help_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>

namespace tarnel
{

class MainWindowFullscreenTest : public QObject
{
    Q_OBJECT
  private slots:
    // Settings are cleared before the harness is built, so the window starts from defaults and
    // menu titles are the ones menuItem looks for. The window must be active before launching
    // finishes, and deliverFrame gives the preview a picture that the mirroring test compares
    // right after entering.
    void init()
    {
        openSettings()->clear();
        h = std::make_unique<WindowHarness>();
        h->window->showWindow();
        QVERIFY(QTest::qWaitForWindowActive(h->window->window()));
        h->finishLaunching();
        h->deliverFrame();
    }
    // Resetting the harness destroys the main window after each row, so a fullscreen window left
    // open by a failed row cannot carry over into the next.
    void cleanup() { h.reset(); }

    // Each row pairs an entry route with an exit route. The go lambda in everyWayInAndOut matches
    // these names as strings, so a new route name needs a branch there as well.
    void everyWayInAndOut_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("double click, Escape") << "double click"
                                              << "Escape";
        QTest::newRow("button, double click") << "button"
                                              << "double click";
        QTest::newRow("Ctrl+F, Ctrl+F") << "Ctrl+F"
                                        << "Ctrl+F";
        QTest::newRow("menu, window closed") << "menu"
                                             << "window closed";
        QTest::newRow("Ctrl+F, menu") << "Ctrl+F"
                                      << "menu";
    }

    void everyWayInAndOut()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        FullscreenPreview &fullscreen = h->window->fullscreen();
        // The double-click and Ctrl+F routes choose their target from the current state: the
        // fullscreen image view while it is open, otherwise the main preview or the snap button.
        // This lets one route name serve both to enter and to leave. An unknown name does nothing,
        // and the isOpen check after it then fails.
        const auto go = [&](const QString &route) {
            if (route == QLatin1String("double click")) {
                // The cast gives both branches of the conditional the same pointer type.
                QWidget *view = fullscreen.isOpen() ? static_cast<QWidget *>(fullscreen.fullscreenImageView)
                                                    : h->access->preview();
                QTest::mouseDClick(view, Qt::LeftButton);
            } else if (route == QLatin1String("button")) {
                h->access->widgets().fullscreenButton->click();
            } else if (route == QLatin1String("Ctrl+F")) {
                QWidget *focus = fullscreen.isOpen() ? static_cast<QWidget *>(fullscreen.fullscreenImageView)
                                                     : h->access->widgets().snapButton;
                QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
            } else if (route == QLatin1String("menu")) {
                menuItem(QStringLiteral("Enter / Exit Fullscreen"))->trigger();
            } else if (route == QLatin1String("Escape")) {
                QTest::keyClick(fullscreen.fullscreenImageView, Qt::Key_Escape);
            } else if (route == QLatin1String("window closed")) {
                fullscreen.fullscreenWindow->close();
            }
        };

        go(in);
        QVERIFY(fullscreen.isOpen());
        QPointer<TarnelFullscreenWindow> window = fullscreen.fullscreenWindow;
        // The fullscreen window must cover exactly the screen the main window is on.
        QCOMPARE(window->geometry(), h->window->window()->screen()->geometry());
        go(out);
        // Every route must clear each of the preview's widget pointers, not only the window, so
        // that no stale pointer outlives the window it points into.
        QVERIFY(!fullscreen.fullscreenWindow && !fullscreen.fullscreenImageView &&
                !fullscreen.fullscreenRootView && !fullscreen.fullscreenDisconnectedLabel &&
                !fullscreen.fullscreenActionBar && !fullscreen.fullscreenActionIconBadge &&
                !fullscreen.fullscreenActionMessageLabel);
        QTRY_VERIFY(!window);
        // The main window's own Escape does nothing now.
        QSignalSpy commands(&h->window->actions(), &WindowActions::commandTriggered);
        QTest::keyClick(h->access->preview(), Qt::Key_Escape);
        QCOMPARE(commands.count(), 0);
    }

    // The help window opened from the fullscreen preview lies below it; while the fullscreen
    // window has the keyboard, Escape still leaves, and the other keys stay off.
    void escapeLeavesWhileTheHelpWindowIsUp()
    {
        FullscreenPreview &fullscreen = h->window->fullscreen();
        h->window->enterFullscreenPreview();
        h->window->showKeyboardShortcuts();
        QVERIFY(h->window->shortcutHelp().isVisible());
        TarnelFullscreenWindow *window = fullscreen.fullscreenWindow;
        // Showing the help window can take the keyboard, so the fullscreen window is activated
        // explicitly before any key is sent.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QSignalSpy commands(&h->window->actions(), &WindowActions::commandTriggered);
        // Space maps to a snapshot elsewhere; here it must trigger nothing because the help window
        // is visible.
        QTest::keyClick(fullscreen.fullscreenImageView, Qt::Key_Space);
        QCOMPARE(commands.count(), 0);
        QTest::keyClick(fullscreen.fullscreenImageView, Qt::Key_Escape);
        QVERIFY(!fullscreen.isOpen());
    }

    void picturesAndOverlaysAreMirrored()
    {
        FullscreenPreview &fullscreen = h->window->fullscreen();
        // Entering a second time must reuse the open window; fullscreenWindowCount counts visible
        // ones and must stay at one.
        h->window->enterFullscreenPreview();
        h->window->enterFullscreenPreview();
        QCOMPARE(fullscreenWindowCount(), 1);
        PreviewImageView *image = fullscreen.fullscreenImageView;
        QVERIFY(image->hasImage());
        QCOMPARE(image->image(), h->access->preview()->image());
        QVERIFY(fullscreen.fullscreenWindow->hintLabel());

        // A frame of a different size must replace the mirrored picture too, not only the first
        // one.
        h->deliverFrame(640, 360);
        QCOMPARE(image->image().size(), h->access->preview()->image().size());
        QCOMPARE(image->image(), h->access->preview()->image());

        // A toast: the same bar on both.
        h->window->perform(WindowCommand::ToggleMirror);
        QVERIFY(h->access->barShown());
        QVERIFY(fullscreen.fullscreenActionBar->isVisibleTo(fullscreen.fullscreenRootView));
        QCOMPARE(fullscreen.fullscreenActionMessageLabel->text(), h->access->barMessage()->text());
        QCOMPARE(fullscreen.fullscreenActionIconBadge->symbol(), h->access->badge()->symbol());
        QCOMPARE(fullscreen.fullscreenActionIconBadge->accentColor(), h->access->badge()->accentColor());
        // After the harness clock advances by 2.0, the toast must be hidden on the fullscreen
        // window as well.
        h->advance(2.0);
        QVERIFY(!fullscreen.fullscreenActionBar->isVisibleTo(fullscreen.fullscreenRootView));

        // Unplugged: both show what the session shows (the held frame with its reconnect bar).
        h->window->session().captureDeviceWasDisconnected(defaultSimulatedMicroscope().device);
        // Visibility is compared against the main window's state rather than fixed values, so the
        // check holds whatever the session chooses to show for a disconnect.
        QCOMPARE(fullscreen.fullscreenActionBar->isVisibleTo(fullscreen.fullscreenRootView),
                 h->access->barShown());
        QCOMPARE(fullscreen.fullscreenDisconnectedLabel->isVisibleTo(fullscreen.fullscreenRootView),
                 h->access->blackMessageShown());
        QCOMPARE(fullscreen.fullscreenActionMessageLabel->text(), h->access->barMessage()->text());
        QCOMPARE(fullscreen.fullscreenActionIconBadge->symbol(), h->access->badge()->symbol());
        QCOMPARE(image->image(), h->access->preview()->image());

        // No camera: the message wins over toasts on both.
        h->window->overlays().showPreviewBlackMessage(QStringLiteral("无"), QStringLiteral("No camera"),
                                                      QString(), QString());
        QVERIFY(fullscreen.fullscreenDisconnectedLabel->isVisibleTo(fullscreen.fullscreenRootView));
        QCOMPARE(fullscreen.fullscreenDisconnectedLabel->text(), h->access->blackMessage()->text());
        // The fullscreen picture is dropped while the message is up.
        QVERIFY(!image->hasImage());
        QVERIFY(!fullscreen.fullscreenActionBar->isVisibleTo(fullscreen.fullscreenRootView));

        // Opened again while there is no camera: the message, no bar, no picture.
        h->window->exitFullscreenPreview();
        // Reopening builds a new window, which must take the message from the current overlay
        // state instead of starting blank.
        h->window->enterFullscreenPreview();
        QVERIFY(fullscreen.fullscreenDisconnectedLabel->isVisibleTo(fullscreen.fullscreenRootView));
        QCOMPARE(fullscreen.fullscreenDisconnectedLabel->text(), QStringLiteral("No camera"));
        QVERIFY(!fullscreen.fullscreenActionBar->isVisibleTo(fullscreen.fullscreenRootView));
        QVERIFY(!fullscreen.fullscreenImageView->hasImage());

        // The first frame ends it on both.
        h->window->overlays().showFrame(patternFrame(960, 540));
        QVERIFY(!fullscreen.fullscreenDisconnectedLabel->isVisibleTo(fullscreen.fullscreenRootView));
        QVERIFY(fullscreen.fullscreenImageView->hasImage());
    }

    // Closing the window with the preview open throws the fullscreen window away and takes the
    // key filter off the application.
    void teardownClosesAndRemovesTheFilter()
    {
        h->window->enterFullscreenPreview();
        QPointer<TarnelFullscreenWindow> window = h->window->fullscreen().fullscreenWindow;
        // Destroying the harness destroys the main window, and that must also close the open
        // fullscreen window.
        h.reset();
        QTRY_VERIFY(!window);

        // Space on an ordinary button must click it. This only happens once no application-wide
        // filter turns Space into a snapshot.
        QPushButton button(QStringLiteral("plain"));
        button.show();
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
    }

  private:
    // Searches each top-level menu's items by exact text, so it only finds untranslated titles. A
    // missing item aborts the whole run through qFatal instead of failing a single row.
    QAction *menuItem(const QString &title) const
    {
        for (QAction *menu : h->window->menuBar()->actions()) {
            for (QAction *item : menu->menu()->actions()) {
                if (item->text() == title)
                    return item;
            }
        }
        qFatal("no menu item %s", qPrintable(title));
    }
    // Counts visible top-level fullscreen windows; each match adds the bool as 1.
    static int fullscreenWindowCount()
    {
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += qobject_cast<TarnelFullscreenWindow *>(w) && w->isVisible();
        return count;
    }

    std::unique_ptr<WindowHarness> h;
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::MainWindowFullscreenTest)
#include "main_window_fullscreen_test.moc"
