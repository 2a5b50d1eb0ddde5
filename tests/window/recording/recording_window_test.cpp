// Record / Stop in the window, on the simulated microscope and a volume whose free space the
// test sets: the states, the checks at their exact limits, the tick and the format lock.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/core/settings_store.h"
#include "app/window/recording/save_folder.h"
#include "app/window/widgets/segmented_control.h"
#include "tests/camera/recording/movie_probe.h"

#include <QFile>
#include <QFileInfo>

namespace tarnel
{

namespace
{

// Free bytes far above both the 2 GiB start limit and the 1 GiB running limit, so the space checks
// pass.
constexpr std::int64_t plenty = 50'000'000'000;

// Fails every append with the error it was given.
class FailingWriter final : public MovieWriter
{
  public:
    explicit FailingWriter(MovieWriteError error) : error_(std::move(error)) {}
    // Every append returns the stored error, so the first frame written ends the recording. finish
    // reports an empty outcome.
    std::optional<MovieWriteError> append(const I420ImagePtr &, std::int64_t) override { return error_; }
    MovieFinishOutcome finish() override { return {}; }

  private:
    MovieWriteError error_;
};

SimulatedCameraConfig camera720()
{
    // A single 1280x720 mode, which the saved movie's width is checked against.
    return WindowHarness::camera("GENERAL - UVC", "cam-720", CameraDeviceType::External, {{1280, 720}});
}

} // namespace

class RecordingWindowTest : public QObject
{
    Q_OBJECT

    // Lets the camera controller's queues and its answers on the UI thread run.
    static void settle(WindowHarness &h)
    {
        h.access->camera().finishPendingWork();
        QCoreApplication::processEvents();
        // A second round handles anything the first round of events queued for the controller
        // again.
        h.access->camera().finishPendingWork();
        QCoreApplication::processEvents();
    }

    static void deliverCameraFrames(WindowHarness &h, int count)
    {
        // The timestamp is static, so it keeps rising across calls and tests. Each frame is
        // 33'333'333 later, a thirtieth of 1'000'000'000.
        static std::int64_t timestamp = 1'000'000'000;
        for (int i = 0; i < count; ++i) {
            timestamp += 33'333'333;
            h.system->deliverFrame(timestamp);
            h.access->camera().finishPendingWork();
        }
        QCoreApplication::processEvents();
    }

    static void start(WindowHarness &h)
    {
        // Clicks Record and settles. Tests then check whether recording actually began, since a
        // space check can refuse it.
        h.access->widgets().recordButton->click();
        settle(h);
    }

    static QString indicator(WindowHarness &h) { return h.access->widgets().recIndicatorLabel->text(); }

  private slots:
    void init() { openSettings()->clear(); }

    void recordsThroughItsStates()
    {
        WindowHarness h({camera720()});
        h.freeSpace->setAvailableBytes(plenty);
        h.finishLaunching();
        settle(h);
        QPushButton *button = h.access->widgets().recordButton;
        QLabel *rec = h.access->widgets().recIndicatorLabel;

        // Right after the click the window is only starting, so recording() is still false until
        // the controller's answer is processed by settle.
        button->click(); // Starting: the file and the options are prepared
        QCOMPARE(h.access->status()->text(), QStringLiteral("Starting recording…"));
        QVERIFY(!h.access->recording());
        settle(h);
        QVERIFY(h.access->recording());
        QCOMPARE(button->text(), QStringLiteral("Stop"));
        QVERIFY(rec->isVisibleTo(h.window->window()));
        QCOMPARE(indicator(h), QStringLiteral("● REC 00:00"));
        QCOMPARE(h.access->status()->text(), QStringLiteral("Recording started"));
        const QString file = *h.window->recording().currentRecordingPath();
        QVERIFY(file.endsWith(QStringLiteral(".mov")));
        QVERIFY(file.startsWith(h.window->saveFolder().folderPath()));

        deliverCameraFrames(h, 10);
        // The indicator truncates, so 7.2 s reads 00:07.
        h.advance(7.2);
        QCOMPARE(indicator(h), QStringLiteral("● REC 00:07"));

        // Stopping disables the button and shows Record at once, before the movie is finished.
        button->click(); // Stopping
        QCOMPARE(h.access->status()->text(), QStringLiteral("Stopping recording…"));
        QVERIFY(h.window->recording().isStoppingRecording());
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Record"));
        // Calling the handler directly, past the disabled button, must leave the stop in progress
        // unchanged.
        h.window->recording().recordClicked(); // a second click while stopping is ignored
        QVERIFY(h.window->recording().isStoppingRecording());

        settle(h);
        QVERIFY(!h.window->recording().isStoppingRecording());
        QVERIFY(button->isEnabled());
        QVERIFY(!rec->isVisibleTo(h.window->window()));
        QCOMPARE(h.access->status()->text(), QStringLiteral("Recording saved"));
        QCOMPARE(h.access->barMessage()->text(), QStringLiteral("Video saved successfully"));
        const auto movie = test::probeMovie(file.toStdString());
        QVERIFY(movie);
        QCOMPARE(movie->width, 1280);
        // The controller's status and its recording report say the same: each shows once.
        const QStringList recent = h.window->statusLine().recentStatusMessages();
        // Each message must appear exactly once among the recent status lines, even though both
        // the controller status and the recording report carry it.
        QCOMPARE(recent.filter(QStringLiteral("Recording started")).size(), 1);
        QCOMPARE(recent.filter(QStringLiteral("Recording saved")).size(), 1);

        // The report names the finished movie while it is there, and never a file that is gone.
        QCOMPARE(h.window->diagnosticReportFacts().currentRecordingPath, std::optional(file));
        // Once the file is deleted, the diagnostic facts report no recording path.
        QVERIFY(QFile::remove(file));
        QCOMPARE(h.window->diagnosticReportFacts().currentRecordingPath, std::nullopt);
    }

    void formatIsLockedWhileRecording()
    {
        WindowHarness h({camera720()});
        h.freeSpace->setAvailableBytes(plenty);
        h.finishLaunching();
        settle(h);
        SegmentedControl *format = h.access->widgets().videoFormatSegmented;
        // Segment 1 stores mp4. During recording the control is disabled, and a change forced
        // through is refused: the setting stays mp4 and the segment is put back to 1.
        format->setSelectedSegment(1);
        h.window->recording().videoFormatChanged();
        QCOMPARE(openSettings()->value("TarnelVideoFormat").toString(), QStringLiteral("mp4"));

        start(h);
        QVERIFY(h.access->recording());
        QVERIFY(h.window->recording().currentRecordingPath()->endsWith(QStringLiteral(".mp4")));
        QVERIFY(!format->isEnabled());
        format->setSelectedSegment(0);
        h.window->recording().videoFormatChanged();
        QCOMPARE(openSettings()->value("TarnelVideoFormat").toString(), QStringLiteral("mp4"));
        QCOMPARE(format->selectedSegment(), 1);
    }

    // Only a playable file is announced as saved; a failure shows its cause alone.
    void aFailingWriterShowsOnlyItsFailure_data()
    {
        QTest::addColumn<bool>("failsToOpen"); // else the disk fills at the first frame
        QTest::newRow("cannot make the movie") << true;
        QTest::newRow("disk full while writing") << false;
    }

    void aFailingWriterShowsOnlyItsFailure()
    {
        QFETCH(bool, failsToOpen);
        CameraController::Options options;
        // Either opening fails with no writer, or a FailingWriter opens and reports DiskFull on
        // its first append. Both rows must end with the same status and no saved message.
        options.movieWriterFactory = [failsToOpen](const MovieWriterSettings &) -> MovieWriterOpenResult {
            const MovieWriteError full{MovieWriteFailure::DiskFull, "the disk is full"};
            if (failsToOpen)
                return {nullptr, full};
            return {std::make_unique<FailingWriter>(full), {}};
        };
        WindowHarness h({camera720()}, false, options);
        h.freeSpace->setAvailableBytes(plenty);
        h.finishLaunching();
        settle(h);
        start(h);
        QVERIFY(h.access->recording());
        // Three frames give the open writer appends to fail on. Only then does recording stop.
        deliverCameraFrames(h, 3);
        settle(h);
        QVERIFY(!h.access->recording());
        QVERIFY(h.access->widgets().recordButton->isEnabled());
        QCOMPARE(h.access->status()->text(), QStringLiteral("Recording failed: the disk is full"));
        QVERIFY(h.access->barMessage()->text() != QStringLiteral("Video saved successfully"));
        QCOMPARE(
            h.window->statusLine().recentStatusMessages().filter(QStringLiteral("Recording saved")).size(),
            0);
        // After a failure no recording path is kept.
        QVERIFY(!h.window->recording().currentRecordingPath());
    }

    // Record and Stop pressed before the camera sent a frame: no movie, and the status says why.
    void stopBeforeTheFirstFrameSaysSoAndLeavesNoFile()
    {
        WindowHarness h({camera720()});
        h.freeSpace->setAvailableBytes(plenty);
        h.finishLaunching();
        settle(h);
        QPushButton *button = h.access->widgets().recordButton;
        start(h);
        QVERIFY(h.access->recording());
        // Stopping before any frame must leave no file at this path.
        const QString file = *h.window->recording().currentRecordingPath();
        button->click();
        settle(h);
        QVERIFY(!h.access->recording());
        QVERIFY(button->isEnabled());
        QCOMPARE(h.access->status()->text(), QStringLiteral("Recording ended: no frame arrived"));
        QVERIFY(h.access->barMessage()->text() != QStringLiteral("Video saved successfully"));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!h.window->recording().currentRecordingPath());
        // The no-frame note is short-lived: 3 s later the status returns to the camera's steady
        // message.
        h.advance(3.0); // a short message: the steady status returns
        QCOMPARE(h.access->status()->text(), QStringLiteral("Camera connected"));
    }

    void freeSpaceBeforeStarting_data()
    {
        QTest::addColumn<qint64>("available"); // -1: unknown
        QTest::addColumn<bool>("starts");
        QTest::newRow("exactly 2 GiB") << qint64(2'147'483'648) << true;
        QTest::newRow("one byte less") << qint64(2'147'483'647) << false;
        QTest::newRow("unknown") << qint64(-1) << true;
    }

    void freeSpaceBeforeStarting()
    {
        QFETCH(qint64, available);
        QFETCH(bool, starts);
        WindowHarness h({camera720()});
        // -1 maps to nullopt, an unknown free space.
        h.freeSpace->setAvailableBytes(available < 0 ? std::nullopt : std::optional<std::int64_t>(available));
        h.finishLaunching();
        settle(h);
        start(h);
        QCOMPARE(h.access->recording(), starts);
        // A refused start plays exactly one alert, and a start that goes ahead plays none.
        QCOMPARE(h.sounds->alerts, starts ? 0 : 1);
        if (!starts)
            QCOMPARE(h.access->status()->text(),
                     QStringLiteral("Not enough disk space to start recording. Available: 2.15 GB"));
    }

    void freeSpaceDuringRecording_data()
    {
        QTest::addColumn<qint64>("available"); // -1: unknown
        QTest::addColumn<bool>("stops");
        QTest::newRow("exactly 1 GiB") << qint64(1'073'741'824) << false;
        QTest::newRow("one byte less") << qint64(1'073'741'823) << true;
        QTest::newRow("unknown") << qint64(-1) << false;
    }

    void freeSpaceDuringRecording()
    {
        QFETCH(qint64, available);
        QFETCH(bool, stops);
        WindowHarness h({camera720()});
        h.freeSpace->setAvailableBytes(plenty);
        h.finishLaunching();
        settle(h);
        start(h);
        deliverCameraFrames(h, 3);
        h.advance(0.5); // the first tick measures at once: plenty
        h.freeSpace->setAvailableBytes(available < 0 ? std::nullopt : std::optional<std::int64_t>(available));
        h.advance(4.0); // within five seconds of that measurement: not asked again
        QVERIFY(!h.window->recording().isStoppingRecording());
        // 0.5 + 4.0 + 1.5 reaches 6.0 s, past the check due at 5.5 s, so the new amount is read
        // only now.
        h.advance(1.5);
        QCOMPARE(h.window->recording().isStoppingRecording(), stops);
        if (!stops) {
            QVERIFY(h.access->recording());
            return;
        }
        QCOMPARE(h.access->status()->text(),
                 QStringLiteral("Disk space is low. Recording stopped automatically. Available: 1.07 GB"));
        // Once the stop completes, the status changes to say the recording was saved despite low
        // space.
        settle(h);
        QVERIFY(!h.window->recording().isStoppingRecording());
        QCOMPARE(h.access->status()->text(),
                 QStringLiteral("Disk space was low. Recording stopped and saved."));
    }

    void elapsedTimeTurnsIntoHours()
    {
        WindowHarness h({camera720()});
        h.finishLaunching();
        settle(h);
        start(h);
        h.advance(3599.7); // the last tick at 3599.5 s
        QCOMPARE(indicator(h), QStringLiteral("● REC 59:59"));
        // The next tick, at 3600.5 s, crosses one hour and the hours field appears.
        h.advance(1.0);
        QCOMPARE(indicator(h), QStringLiteral("● REC 01:00:00"));
    }
};

} // namespace tarnel

// The .moc include that follows is needed because Q_OBJECT is declared in this .cpp.
TARNEL_WINDOW_TEST_MAIN(tarnel::RecordingWindowTest)
#include "recording_window_test.moc"
