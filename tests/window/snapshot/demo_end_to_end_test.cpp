// The demo as a user drives it: the composition of `TarnelMac --demo` (the simulated
// microscope streaming on its own thread, real timers, real files in a scratch home), with the
// window's own Snap and Record buttons clicked. The photo must have the camera's size, and the
// movie must decode with about as many frames as seconds were recorded.

#include "window_test_main.h"

#include "app/core/settings_store.h"
#include "app/startup/platform_environment.h"
#include "app/window/recording/recording_control.h"
#include "app/window/recording/save_folder.h"
#include "app/window/status/status_line.h"
#include "app/window/view/view_state.h"
#include "tests/camera/recording/movie_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

namespace tarnel
{

class DemoEndToEndTest : public QObject
{
    Q_OBJECT
  private slots:
    void snapThenRecordThreeSeconds()
    {
        openSettings()->clear();
        openSettings()->setValue("TarnelLastResolution", "640x480@30");
        DemoPlatform demo;
        MainWindowController window(makeDemoEnvironment(demo));
        window.showWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window.viewState().lastRawFrame().isNull(), 15000);

        const QDir folder(window.saveFolder().folderPath());
        QTest::mouseClick(window.widgets().snapButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(folder.entryList({"*.jpg"}, QDir::Files).size(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(window.widgets().statusLabel->text(), QStringLiteral("Photo saved"), 5000);
        const QString photo = folder.filePath(folder.entryList({"*.jpg"}, QDir::Files).front());
        QCOMPARE(QImageReader(photo).size(), QSize(640, 480));

        QTest::mouseClick(window.widgets().recordButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window.recording().isRecording(), 10000);
        QElapsedTimer recorded;
        recorded.start();
        QTest::qWait(3000);
        QTest::mouseClick(window.widgets().recordButton, Qt::LeftButton);
        const double seconds = recorded.elapsed() / 1000.0;
        QTRY_COMPARE_WITH_TIMEOUT(window.widgets().statusLabel->text(), QStringLiteral("Recording saved"),
                                  30000);
        QVERIFY(!window.recording().isStoppingRecording());

        const QStringList movies = folder.entryList({"*.mov"}, QDir::Files);
        QCOMPARE(movies.size(), 1);
        const auto movie = test::probeMovie(folder.filePath(movies.front()).toStdString());
        QVERIFY(movie);
        QCOMPARE(movie->width, 640);
        QCOMPARE(movie->height, 480);
        QCOMPARE(movie->codecName, std::string("h264"));
        // 30 frames a second are offered; a busy machine leaves some out (the recorder never
        // queues more than one frame), never adds any.
        const double offered = seconds * 30;
        qInfo() << "recorded" << seconds << "s," << movie->pictures.size() << "frames, duration"
                << movie->durationSeconds;
        QVERIFY(movie->pictures.size() >= offered * 0.3);
        QVERIFY(movie->pictures.size() <= offered + 3);
        QVERIFY(std::abs(movie->durationSeconds - seconds) < 1.0);
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::DemoEndToEndTest)
#include "demo_end_to_end_test.moc"
