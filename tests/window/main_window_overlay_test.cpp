// The status line, its history, and the overlays over the preview: black message, frozen
// reconnect bar, toasts with their blink and expiry, and the recording bar.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/core/settings_store.h"

#include <QRegularExpression>

namespace tarnel
{

class MainWindowOverlayTest : public QObject
{
    Q_OBJECT
  private slots:
    // Settings are cleared and a fresh harness is built for every test, so nothing saved by one
    // test reaches the next.
    void init()
    {
        openSettings()->clear();
        h = std::make_unique<WindowHarness>();
        h->finishLaunching();
        // One frame gives the preview an image; without one the frozen reconnect bar is refused,
        // as the empty harness below shows.
        h->deliverFrame();
    }
    // Destroys the harness, and with it the window, before the next init.
    void cleanup() { h.reset(); }

    void steadyStatusReplacesAPendingRestore()
    {
        MainWindowController &w = *h->window;
        QLabel *status = h->access->status();
        // The label shows the second text of each pair.
        w.statusLine().setSteadyStatus(QStringLiteral("就绪"), QStringLiteral("Ready"));
        w.statusLine().showTransientStatus(QStringLiteral("甲"), QStringLiteral("Transient"), 3.0);
        QCOMPARE(status->text(), QStringLiteral("Transient"));
        // At 1 s the transient has 2 s left; a steady text set now cancels its pending restore, so
        // at 6 s the label shows Steady, not Ready.
        h->advance(1.0);
        w.statusLine().setSteadyStatus(QStringLiteral("乙"), QStringLiteral("Steady"));
        QCOMPARE(status->text(), QStringLiteral("Steady"));
        h->advance(5.0);
        QCOMPARE(status->text(), QStringLiteral("Steady"));
    }

    void secondTransientReplacesTheFirst()
    {
        MainWindowController &w = *h->window;
        QLabel *status = h->access->status();
        w.statusLine().setSteadyStatus(QStringLiteral("就绪"), QStringLiteral("Ready"));
        w.statusLine().showTransientStatus(QStringLiteral("一"), QStringLiteral("First"), 3.0);
        // The second transient arrives at 2 s and ends at 5 s, so at 4 s, past the first one's 3 s
        // end, it is still shown, and at 5 s the steady Ready returns.
        h->advance(2.0);
        w.statusLine().showTransientStatus(QStringLiteral("二"), QStringLiteral("Second"), 3.0);
        h->advance(2.0);
        QCOMPARE(status->text(), QStringLiteral("Second"));
        h->advance(1.0);
        QCOMPARE(status->text(), QStringLiteral("Ready"));

        // A final text always stays five seconds, whatever is asked.
        w.statusLine().showTransientStatusText(QStringLiteral("Final"), 1.0);
        // Asked for 1 s but held for 5: still shown at 4.9 s and gone at 5.1 s.
        h->advance(4.9);
        QCOMPARE(status->text(), QStringLiteral("Final"));
        h->advance(0.2);
        QCOMPARE(status->text(), QStringLiteral("Ready"));
    }

    void historyKeepsTheLast24StampedLines()
    {
        for (int i = 0; i < 30; ++i)
            h->window->statusLine().setSteadyStatusText(QStringLiteral("line %1").arg(i));
        const QStringList history = h->window->statusLine().recentStatusMessages();
        QCOMPARE(history.size(), 24);
        // Each entry is prefixed with an hh:mm:ss time in brackets.
        const QRegularExpression stamped(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] line 29$"));
        QVERIFY2(stamped.match(history.back()).hasMatch(), qPrintable(history.back()));
        QVERIFY(history.front().endsWith(QStringLiteral("] line 6")));
    }

    void blackMessageWithABlankSubtitleShowsTheTitleAlone()
    {
        // The subtitle is only whitespace and a newline, so it is dropped along with its line
        // break.
        h->window->overlays().showPreviewBlackMessage(QStringLiteral("标题"), QStringLiteral("Title"),
                                                      QStringLiteral(" \n"), QStringLiteral(" \n"));
        QCOMPARE(h->access->blackMessage()->text(), QStringLiteral("Title"));
        // Showing the black message also clears the preview image delivered in init.
        QVERIFY(!h->access->preview()->hasImage());
    }

    void toastsGiveWayToTheBlackMessageAndTheFrozenBar()
    {
        MainWindowTestAccess &a = *h->access;
        MainWindowController &w = *h->window;
        // Returns true here because init delivered a frame.
        QVERIFY(w.overlays().showFrozenReconnectStatus(QStringLiteral("甲"), QStringLiteral("Frozen"),
                                                       TarnelTheme::blue));
        w.overlays().showPreviewToast(QStringLiteral("="), QStringLiteral("Mirror"), QStringLiteral("mirror"),
                                      1.5, false);
        // The toast did not take the bar while the frozen status was on it.
        QCOMPARE(a.barMessage()->text(), QStringLiteral("Frozen"));

        w.overlays().showPreviewBlackMessage(QStringLiteral("甲"), QStringLiteral("Black"), QString(),
                                             QString());
        // The black message hides the bar, and a toast shown afterwards stays hidden too.
        QVERIFY(!a.barShown());
        w.overlays().showPreviewToast(QStringLiteral("="), QStringLiteral("Mirror"), QStringLiteral("mirror"),
                                      1.5, false);
        QVERIFY(!a.barShown());

        // With no image anywhere, the frozen bar is refused and nothing changes.
        WindowHarness empty;
        // A fresh harness with no frame delivered.
        QVERIFY(!empty.window->overlays().showFrozenReconnectStatus(
            QStringLiteral("甲"), QStringLiteral("Frozen"), TarnelTheme::blue));
        QVERIFY(!empty.access->barShown());
    }

    void restartedToastBlinksAndRestartsItsExpiry()
    {
        MainWindowTestAccess &a = *h->access;
        MainWindowController &w = *h->window;
        const QString saved = QStringLiteral("Photo saved successfully");
        w.overlays().showPreviewToast(QStringLiteral("\u2713"), saved, QStringLiteral("success"), 1.6, true);
        QCOMPARE(a.barAlpha(), 1.0); // nothing on screen before: no blink
        // The success kind sets the green border.
        QCOMPARE(a.barBorder().rgb(), TarnelTheme::successGreen.rgb());
        h->advance(1.0);
        // The same toast again at 1 s: alpha drops to 0 for a short blink and is back at 1 by 1.06
        // s.
        w.overlays().showPreviewToast(QStringLiteral("\u2713"), saved, QStringLiteral("success"), 1.6, true);
        QCOMPARE(a.barAlpha(), 0.0);
        h->advance(0.06);
        QCOMPARE(a.barAlpha(), 1.0);
        // The repeat restarted the 1.6 s expiry, so it now ends at 2.6 s: still shown at 2.56 s
        // although the first call would have ended at 1.6 s, and hidden at 2.66 s.
        h->advance(1.5);
        QVERIFY(a.barShown()); // the first expiry is stale
        h->advance(0.1);
        QVERIFY(!a.barShown());

        // Another caller's toast replaces the content without a blink.
        w.overlays().showPreviewToast(QStringLiteral("\u2713"), saved, QStringLiteral("success"), 1.6, true);
        // A toast of another kind: no blink, and the badge and border follow the rotation kind.
        w.overlays().showPreviewToast(QStringLiteral("\u21BB"), QStringLiteral("Rotation  90°"),
                                      QStringLiteral("rotation"), 1.5, false);
        QCOMPARE(a.barAlpha(), 1.0);
        QCOMPARE(a.badge()->symbol(), QStringLiteral("\u21BB"));
        QCOMPARE(a.barBorder().rgb(), TarnelTheme::blue.rgb());
    }

    void toastExpiringDuringRecordingBringsBackTheRecordingBar()
    {
        MainWindowTestAccess &a = *h->access;
        MainWindowController &w = *h->window;
        // Starting a recording puts up the recording bar with its own badge and a message that
        // begins with Recording started.
        w.session().recordingStarted(a.camera(), QStringLiteral("/tmp/movie.mov"));
        QVERIFY(a.barShown());
        QCOMPARE(a.badge()->symbol(), QStringLiteral("\u25CF"));
        QVERIFY(a.barMessage()->text().startsWith(QStringLiteral("Recording started  ")));

        // A toast takes the bar over while the recording runs.
        w.overlays().showPreviewToast(QStringLiteral("="), QStringLiteral("Horizontal Mirror  On"),
                                      QStringLiteral("mirror"), 1.5, false);
        QCOMPARE(a.badge()->symbol(), QStringLiteral("="));
        // After the toast's 1.5 s the recording bar comes back, red border and all, instead of the
        // bar going away.
        h->advance(1.5);
        QVERIFY(a.barShown());
        QCOMPARE(a.badge()->symbol(), QStringLiteral("\u25CF"));
        QCOMPARE(a.barBorder().rgb(), TarnelTheme::recordRed.rgb());

        // Saved: the success toast, then nothing.
        w.session().recordingEnded(a.camera(), RecordingResult::saved(QStringLiteral("/tmp/movie.mov")));
        // The save swaps the recording bar for the success toast and sets the status line.
        QCOMPARE(a.barMessage()->text(), QStringLiteral("Video saved successfully"));
        QCOMPARE(a.status()->text(), QStringLiteral("Recording saved"));
        // With the recording over, nothing takes the bar back when the toast ends.
        h->advance(2.0);
        QVERIFY(!a.barShown());
    }

  private:
    // Rebuilt in init for each test.
    std::unique_ptr<WindowHarness> h;
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::MainWindowOverlayTest)
#include "main_window_overlay_test.moc"
