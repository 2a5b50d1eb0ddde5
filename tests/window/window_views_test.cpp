// The preview's views (image view callbacks, toast badge drawing) and the application
// delegate's launch with and without camera access.

#include "window_test_main.h"

#include "app/core/hidden_temporary_files.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/startup/app_delegate.h"
#include "app/window/overlay/preview_toast_icon_badge_view.h"
#include "app/window/view/preview_image_view.h"
#include "platform/camera_access/camera_access_check.h"
#include "platform/power/simulated_sleep_wake_monitor.h"
#include "platform/simulated/simulated_camera_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnel
{

namespace
{

// Renders at 2× device scale, so the badge rectangle is half the pixel size. The default 36×36
// image holds an 18×18 badge whose centre lands at pixel (18, 18). An empty size still gets a 4×4
// image to paint on, while the badge bounds stay empty.
QImage drawBadge(const QString &symbol, QSize size = QSize(36, 36))
{
    QImage image(size.isEmpty() ? QSize(4, 4) : size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2); // a 2× screen
    PreviewToastIconBadgeView::drawBadge(painter, QRectF(QPointF(0, 0), QSizeF(size) / 2), symbol,
                                         TarnelTheme::blue);
    return image;
}

// Whitish pixels in the image's top half and bottom half.
std::pair<int, int> whitePixels(const QImage &image)
{
    int top = 0;
    int bottom = 0;
    // Counts pixels with both red and green above 200. The accent blue fails the red test, which
    // the check-mark assertions below also rely on, so only the white symbol is counted.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGreen(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) > 200)
                (y < image.height() / 2 ? top : bottom) += 1;
    return {top, bottom};
}

} // namespace

class WindowViewsTest : public QObject
{
    Q_OBJECT
  private slots:
    void imageViewReportsDoubleClick()
    {
        PreviewImageView view;
        view.resize(200, 100);
        int doubleClicks = 0;
        QTest::mouseDClick(&view, Qt::LeftButton); // no callback yet: nothing happens
        view.onDoubleClick = [&] { ++doubleClicks; };
        QTest::mouseDClick(&view, Qt::LeftButton);
        // Neither Escape nor a single click may count as a double-click, so the total stays at 1.
        QTest::keyClick(&view, Qt::Key_Escape);
        QTest::mouseClick(&view, Qt::LeftButton);
        QCOMPARE(doubleClicks, 1);

        view.setImage(QImage(400, 100, QImage::Format_RGB32));
        // A 400×100 image in a 200×100 view scales by 0.5 to 200×50. It is centred vertically at
        // (100 − 50) / 2 = 25.
        QCOMPARE(view.imageRect(), QRectF(0, 25, 200, 50)); // proportional, centred
    }

    void badgeSymbols()
    {
        // Nothing at all for empty bounds.
        QImage untouched(4, 4, QImage::Format_ARGB32);
        untouched.fill(Qt::transparent);
        {
            QPainter painter(&untouched);
            PreviewToastIconBadgeView::drawBadge(painter, QRectF(), QStringLiteral("i"), TarnelTheme::blue);
        }
        // With empty bounds even the centre pixel stays fully transparent.
        QCOMPARE(untouched.pixel(2, 2), qRgba(0, 0, 0, 0));

        // The disc in the accent colour, the symbol in white.
        const QImage dot = drawBadge(QStringLiteral("\u25CF"));
        // Pixel (18, 18) is the badge centre in device pixels. (18, 4) lies inside the disc but
        // clear of the symbol. An empty symbol leaves the centre in the accent colour.
        QCOMPARE(dot.pixel(18, 18), qRgb(255, 255, 255));
        QCOMPARE(dot.pixel(18, 4), TarnelTheme::blue.rgb());
        QCOMPARE(drawBadge(QString()).pixel(18, 18), TarnelTheme::blue.rgb());

        // y points up: the "i" has its dot above the centre, the check mark's long arm rises.
        const auto [iTop, iBottom] = whitePixels(drawBadge(QStringLiteral("i")));
        QVERIFY(iTop > 0 && iBottom > 0);
        const QImage check = drawBadge(QStringLiteral("\u2713"));
        QVERIFY(qRed(check.pixel(18 + 8, 18 - 6)) > 200); // (cx + 4.4, cy + 3.3) near the top right
        QVERIFY(qRed(check.pixel(18 - 8, 18 + 6)) < 200); // the mirror image of it stays blue
        // Every other symbol must put at least some white on the badge. The symbol is printed if
        // it does not.
        for (const QString &symbol :
             {QStringLiteral("\u2026"), QStringLiteral("="), QStringLiteral("A"), QStringLiteral("\u21BB")}) {
            const auto [top, bottom] = whitePixels(drawBadge(symbol));
            QVERIFY2(top + bottom > 0, qPrintable(symbol));
        }
    }

    void launchWithAndWithoutCameraAccess_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }

    void launchWithAndWithoutCameraAccess()
    {
        QFETCH(bool, granted);
        // A killed run left a temporary in the save folder; its process is gone.
        QTemporaryDir saveFolder;
        // Points the default output folder at the temporary directory, so the start-up sweep looks
        // there.
        openSettings()->setValue(outputFolderDefaultsKey, saveFolder.path());
        // A child that exits at once and is reaped yields a process id known to be gone, to be
        // used in the leftover's name.
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        // The leftover's name carries that dead pid and this boot's tag. The finished movie beside
        // it must survive the sweep.
        const QString leftover =
            saveFolder.filePath(QStringLiteral(".2026-12-05-143005-042.mov.%1-%2-k2x9q7m1.finishing")
                                    .arg(ended)
                                    .arg(QString::fromStdString(currentBootTag())));
        const QString movie = saveFolder.filePath(QStringLiteral("2026-12-05-143005-042.mov"));
        for (const QString &path : {leftover, movie}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QStringList alerts;
        // The environment factory builds a simulated system with no cameras. The access check is
        // faked to grant or refuse.
        AppDelegate delegate(std::make_unique<FakeCameraAccessCheck>(granted), [] {
            auto system = SimulatedCameraSystem::create({});
            MainWindowEnvironment environment;
            environment.camera = CameraController::create(system->createBackend());
            environment.deviceMonitor = system->createMonitor();
            environment.sleepWake = std::make_unique<SimulatedSleepWakeMonitor>();
            environment.scheduler = std::make_unique<ManualUiScheduler>();
            return environment;
        });
        // Replaces the real dialog and records both texts in order.
        delegate.showAccessAlert = [&](const QString &message, const QString &informative) {
            QVERIFY(!delegate.mainWindow()); // the alert comes before the window
            alerts << message << informative;
        };
        delegate.applicationDidFinishLaunching();
        QVERIFY(delegate.mainWindow());
        QVERIFY(delegate.mainWindow()->window()->isVisible());
        QThreadPool::globalInstance()->waitForDone(); // the start-up sweep, off the UI thread
        // The stale temporary is removed and the completed movie is kept.
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QFileInfo::exists(movie));
        if (granted)
            QVERIFY(alerts.isEmpty());
        else
            QCOMPARE(alerts, QStringList({QStringLiteral("Camera permission required"),
                                          QStringLiteral(
                                              "Allow TARNEL to use the camera: add your user to the video "
                                              "group (sudo usermod -aG video $USER), then log in again.")}));
        // Termination must release the main window.
        delegate.applicationWillTerminate();
        QVERIFY(!delegate.mainWindow());
    }

    void accessCheckFindsNodesThisUserCannotOpen()
    {
        QTemporaryDir dev;
        // Only names of the form video followed by digits are probed. The assertion on asked shows
        // that videoX and media0 are never tried.
        for (const char *name : {"video0", "video1", "video12", "videoX", "media0"}) {
            QFile node(dev.filePath(QString::fromLatin1(name)));
            QVERIFY(node.open(QIODevice::WriteOnly));
        }
        QStringList asked;
        // The injected opener returns an errno for each path: EACCES for video1, EBUSY for
        // video12, 0 for the rest. Only EACCES makes a node inaccessible.
        const V4L2CameraAccessCheck check(dev.path(), [&](const QString &path) {
            asked << QFileInfo(path).fileName();
            return path.endsWith(QLatin1String("video1")) ? EACCES
                   : path.endsWith(QLatin1String("12"))   ? EBUSY
                                                          : 0;
        });
        QVERIFY(!check.canOpenEveryCamera());
        asked.sort();
        QCOMPARE(asked, QStringList(
                            {QStringLiteral("video0"), QStringLiteral("video1"), QStringLiteral("video12")}));
        QCOMPARE(check.inaccessibleNodes(),
                 QStringList{dev.filePath(QStringLiteral("video1"))}); // busy is not denied

        // The real probe on files this process made.
        QVERIFY(V4L2CameraAccessCheck(dev.path()).canOpenEveryCamera());
        QVERIFY(V4L2CameraAccessCheck(dev.path() + QStringLiteral("/missing")).canOpenEveryCamera());
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::WindowViewsTest)
#include "window_views_test.moc"
