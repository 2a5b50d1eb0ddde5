// Snap in the window, on the simulated microscope: the file has the camera's resolution with
// the view applied, the fallbacks and refusals of the feature, and its failures.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/core/settings_store.h"
#include "app/window/recording/save_folder.h"
#include "app/window/snapshot/photo_encoding.h"
#include "app/window/snapshot/snapshot_control.h"
#include "app/window/widgets/segmented_control.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>

namespace tarnel
{

namespace
{

// One external UVC camera with a single 1920 × 1080 mode, the resolution the photo tests expect.
SimulatedCameraConfig camera1080()
{
    return WindowHarness::camera("GENERAL - UVC", "cam-1080", CameraDeviceType::External, {{1920, 1080}});
}

QStringList photosIn(const QString &folder)
{
    // Hidden files are included, so a leftover temporary would show up as a new or remaining
    // entry.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class SnapshotWindowTest : public QObject
{
    Q_OBJECT

    // A started camera with one full-size frame in the controller and its preview on screen.
    static void startWithCameraFrame(WindowHarness &h)
    {
        // The order matters. The harness launches, the camera work settles, one frame is
        // delivered, and pending work runs again so the controller takes that frame before the
        // wait for it.
        h.finishLaunching();
        h.access->camera().finishPendingWork();
        QCOMPARE(h.system->deliverFrame(1), 1);
        h.access->camera().finishPendingWork();
        QTRY_VERIFY(h.access->hasLastRawFrame());
    }

    static QString snap(WindowHarness &h)
    {
        // The names listed before the snap are removed from the names after it, which leaves only
        // the photo this snap wrote.
        const QStringList before = photosIn(h.window->saveFolder().folderPath());
        h.window->perform(WindowCommand::SnapPhoto);
        // Waits until the save has finished, so the file exists or has failed by the time the
        // folder is listed.
        h.window->snapshots().finishPendingSnapshots();
        const QString folder = h.window->saveFolder().folderPath(); // perhaps the safe folder now
        QStringList after = photosIn(folder);
        for (const QString &name : before)
            after.removeAll(name);
        // Exactly one new file counts as success. None, or more than one, gives an empty string.
        return after.size() == 1 ? QDir(folder).filePath(after.front()) : QString();
    }

  private slots:
    void init()
    {
        // Settings are cleared so that a format or folder chosen by an earlier test does not carry
        // over.
        openSettings()->clear();
        // Every test starts with empty save folders (the default one and the fallback).
        for (auto location : {QStandardPaths::PicturesLocation, QStandardPaths::GenericDataLocation}) {
            const QString folder = QStandardPaths::writableLocation(location) + QStringLiteral("/TARNEL");
            QDir(folder).removeRecursively();
            // The folder is also removed as a plain file, because one test replaces the pictures
            // folder with a file.
            QFile::remove(folder);
        }
    }

    void photoHasTheCameraResolutionWithTheView_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1.0") << 1.0 << 0 << QSize(1920, 1080);
        // 1.01 lies within 1 % of 1.0, so no crop is made and the size is still full.
        QTest::newRow("1.01") << 1.01 << 0 << QSize(1920, 1080);
        QTest::newRow("2.0") << 2.0 << 0 << QSize(1920, 1080);
        QTest::newRow("rotation 90") << 1.0 << 90 << QSize(1080, 1920);
    }

    void photoHasTheCameraResolutionWithTheView()
    {
        QFETCH(double, zoom);
        QFETCH(int, rotation);
        QFETCH(QSize, expected);
        WindowHarness h({camera1080()});
        startWithCameraFrame(h);
        h.window->viewState().animateZoom(zoom);
        // Advancing 0.2 s lets the zoom animation land on its target before zoomFactor is compared
        // exactly.
        h.advance(0.2);
        QCOMPARE(h.access->zoomFactor(), zoom);
        h.window->viewState().setRotationDegrees(rotation);

        const QString file = snap(h);
        QVERIFY(file.endsWith(QStringLiteral(".jpg")));
        QCOMPARE(QImageReader(file).size(), expected);
        QCOMPARE(h.access->status()->text(), QStringLiteral("Photo saved"));
        QCOMPARE(h.access->barMessage()->text(), QStringLiteral("Photo saved successfully"));
        // A saved photo plays exactly one confirmation and no alert.
        QCOMPARE(h.sounds->confirmations, 1);
        QCOMPARE(h.sounds->alerts, 0);
    }

    void pngIsLosslessAndTheFormatIsRemembered()
    {
        WindowHarness h({camera1080()});
        startWithCameraFrame(h);
        SegmentedControl *format = h.access->widgets().photoFormatSegmented;
        // Segment 1 is PNG, which is stored in settings as "png".
        format->setSelectedSegment(1);
        h.window->snapshots().photoFormatChanged();
        QCOMPARE(openSettings()->value("TarnelPhotoFormat").toString(), QStringLiteral("png"));
        QCOMPARE(h.access->status()->text(), QStringLiteral("Photo format updated"));
        h.window->viewState().setHorizontalMirror(true);

        const QString file = snap(h);
        QVERIFY(file.endsWith(QStringLiteral(".png")));
        const QImage saved = QImage(file).convertToFormat(QImage::Format_RGB888);
        // The expected picture is the raw frame rendered with mirror on, no turn and zoom 1. PNG
        // is lossless, so every seventh sampled row must match byte for byte.
        const SnapshotPicture expected =
            renderCameraFrameSnapshot(*h.access->camera().latestRawFrame(), {true, 0, 1.0});
        const std::vector<std::uint8_t> rgb = pictureToRgb24(expected);
        QCOMPARE(saved.size(), QSize(1920, 1080));
        for (int y = 0; y < saved.height(); y += 7)
            QVERIFY(std::memcmp(saved.constScanLine(y), rgb.data() + std::size_t(y) * 1920 * 3, 1920 * 3) ==
                    0);

        // Any other stored format is a JPEG.
        openSettings()->setValue("TarnelPhotoFormat", "tiff");
        // The stored value is read on each snap, so the change to "tiff" takes effect without
        // restarting.
        QVERIFY(snap(h).endsWith(QStringLiteral(".jpg")));
    }

    void frozenReconnectFrameIsRefused()
    {
        WindowHarness h({camera1080()});
        startWithCameraFrame(h);
        // While the frozen reconnect status is shown, a snap is refused with one alert and no
        // file.
        QVERIFY(h.window->overlays().showFrozenReconnectStatus("重新连接中", "Reconnecting...", Qt::yellow));
        QVERIFY(snap(h).isEmpty());
        QCOMPARE(h.sounds->alerts, 1);
        QCOMPARE(h.access->status()->text(), QStringLiteral("No frame to save."));
        QCOMPARE(photosIn(h.window->saveFolder().folderPath()), QStringList());
    }

    void nothingToSaveBeforeTheFirstFrame()
    {
        WindowHarness h({camera1080()});
        h.finishLaunching();
        QVERIFY(snap(h).isEmpty());
        QCOMPARE(h.sounds->alerts, 1);
        QCOMPARE(h.access->status()->text(), QStringLiteral("No frame to save."));
    }

    void previewFrameWhenTheCameraKeepsNone()
    {
        WindowHarness h({camera1080()});
        h.finishLaunching();
        // The harness delivers a preview image only, so the 960 × 540 file proves the preview
        // fallback was used.
        h.deliverFrame(960, 540); // a preview image only: the controller holds no camera frame
        const QString file = snap(h);
        QCOMPARE(QImageReader(file).size(), QSize(960, 540));
    }

    void unwritableFolderFallsBackWithItsMessage()
    {
        WindowHarness h({camera1080()});
        startWithCameraFrame(h);
        // The pictures folder turns into a file: the default is gone too, the fallback is used.
        const QString folder = h.window->saveFolder().folderPath();
        // The pictures folder is replaced by a plain file of the same name, so the folder cannot
        // be used or recreated.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const QString file = snap(h);
        QVERIFY(!file.isEmpty());
        const QString fallback = h.window->saveFolder().folderPath();
        // The fallback folder is also stored as the new output folder in settings.
        QVERIFY(fallback.endsWith(QStringLiteral("TARNEL/Captures")));
        QVERIFY(file.startsWith(fallback));
        QCOMPARE(openSettings()->value("TarnelOutputFolder").toString(), fallback);
        // The photo's own message follows the folder message in the status history.
        const QStringList recent = h.window->statusLine().recentStatusMessages();
        QVERIFY(recent.join('\n').contains(
            QStringLiteral("Save folder was not writable. Using safe folder: ") + fallback));
    }

    void failedWriteLeavesNoFile()
    {
        WindowHarness h({camera1080()});
        startWithCameraFrame(h);
        // A write budget of 0 fails the first JPEG write. The status shows the code 2 text, no
        // sound plays, and no file remains.
        h.photoFiles->bytesUntilDiskFull = 0;
        QVERIFY(snap(h).isEmpty());
        QCOMPARE(h.access->status()->text(), QStringLiteral("Save failed: Cannot write JPEG"));
        QVERIFY(photosIn(h.window->saveFolder().folderPath()).isEmpty());
        QCOMPARE(h.sounds->confirmations, 0);
        QCOMPARE(h.sounds->alerts, 0);
    }

    void folderCommands()
    {
        WindowHarness h({camera1080()});
        const QString start = h.window->saveFolder().folderPath();
        h.window->perform(WindowCommand::OpenSaveFolder);
        // The open command receives the current save folder.
        QCOMPARE(h.openedFolders, QStringList{start});

        // The harness's chooser returns chosenFolder and records the folder it was opened at.
        h.chosenFolder = QDir(start).filePath("../chosen");
        h.access->widgets().chooseFolderButton->click();
        QCOMPARE(h.chooserStart, start);
        QCOMPARE(h.window->saveFolder().folderPath(), h.chosenFolder);
        QCOMPARE(h.access->status()->text(), QStringLiteral("Save folder changed"));

        QFile file(QDir(start).filePath("../a-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString previous = h.chosenFolder;
        // A regular file is not accepted as a folder. The previous folder stays, with one alert
        // and the refusal message.
        h.chosenFolder = file.fileName();
        h.access->widgets().chooseFolderButton->click();
        QCOMPARE(h.window->saveFolder().folderPath(), previous);
        QCOMPARE(h.sounds->alerts, 1);
        QCOMPARE(h.access->status()->text(),
                 QStringLiteral("Cannot write to selected folder: ") + file.fileName());

        h.chosenFolder.clear(); // cancelled
        h.access->widgets().chooseFolderButton->click();
        QCOMPARE(h.window->saveFolder().folderPath(), previous);
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::SnapshotWindowTest)
#include "snapshot_window_test.moc"
