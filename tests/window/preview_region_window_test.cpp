// The window's preview of the zoom region: images made for the region on screen keep the
// sensor's detail, a late image is drawn where its region lies while the zoom moves, and the
// picture held during a reconnect still zooms.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/core/settings_store.h"
#include "app/window/fullscreen/fullscreen_preview.h"
#include "app/window/view/zoom_model.h"

#include <QElapsedTimer>

namespace tarnel
{
namespace
{

// Neighbouring pixels (across and down) that differ by more than half the grey scale, as a
// fraction of all neighbour pairs: near 1 for a one-pixel checkerboard, 0 once it is blurred.
double checkerContrast(const QImage &image)
{
    qint64 pairs = 0;
    qint64 sharp = 0;
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x) {
            const int here = qGray(image.pixel(x, y));
            sharp += std::abs(here - qGray(image.pixel(x + 1, y))) > 128;
            sharp += std::abs(here - qGray(image.pixel(x, y + 1))) > 128;
            pairs += 2;
        }
    return pairs ? double(sharp) / pairs : 0;
}

// The bounding box of the pixels that are clearly red.
QRect redArea(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

void settleZoom(WindowHarness &h)
{
    for (int i = 0; i < 100 && h.access->zoomAnimating(); ++i)
        h.advance(1.0 / 60.0);
}

// One camera frame through the controller to the screen.
void streamFrame(WindowHarness &h)
{
    static std::int64_t timestamp = 1'000'000'000;
    timestamp += 33'333'333;
    QTest::qWait(20); // past the preview's 16 ms throttle (the controller's own steady clock)
    QCOMPARE(h.system->deliverFrame(timestamp), 1);
    h.access->camera().finishPendingWork();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class PreviewRegionWindowTest : public QObject
{
    Q_OBJECT
  private slots:
    void init() { openSettings()->clear(); }

    // At 5x the preview is made from the zoom region's own pixels: a one-pixel checkerboard
    // of the sensor survives on screen, first when the zoom settles (the newest frame is
    // rendered again for the new view) and then with the next live frame.
    void fiveTimesZoomKeepsTheSensorsPixels()
    {
        SimulatedCameraConfig camera = WindowHarness::manualMicroscope();
        camera.picture = TestPicture::PixelCheckerboard;
        WindowHarness h({camera});
        MainWindowTestAccess &a = *h.access;
        h.window->window()->show();
        h.finishLaunching();
        a.camera().finishPendingWork();
        streamFrame(h);
        QTRY_VERIFY(a.hasLastRawFrame());
        const PixelSize frame = h.window->viewState().lastRawFrameShows().frameSize;
        QVERIFY(frame.width >= 1280);

        QTest::qWait(20);
        a.zoomSlider()->setValue(zoomSliderMaximum);
        settleZoom(h);
        QCOMPARE(a.zoomFactor(), 5.0);
        a.camera().finishPendingWork(); // the newest frame again, for the settled view
        QTRY_COMPARE(h.window->viewState().lastRawFrameShows().region,
                     zoomCropRect(frame.width, frame.height, 5.0));
        const PixelRect region = zoomCropRect(frame.width, frame.height, 5.0);
        for (int live = 0; live < 2; ++live) {
            const QImage shown = a.preview()->image();
            QCOMPARE(shown.size(), QSize(region.width, region.height)); // the surface is larger
            QVERIFY2(checkerContrast(shown) > 0.9, qPrintable(QString::number(checkerContrast(shown))));
            streamFrame(h);
        }
    }

    // A frame computed for an earlier, narrower zoom arrives while the zoom widens: it is drawn
    // at its region's place and scale in the wider view, on black, not stretched over it.
    void aLateFrameIsDrawnWhereItsRegionBelongs()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame(960, 540);
        for (int i = 0; i < 8; ++i)
            h.window->viewState().increaseZoom();
        settleZoom(h);
        const double narrow = a.zoomFactor();
        const PixelRect old = zoomCropRect(960, 540, narrow);
        QImage late(old.width, old.height, QImage::Format_RGB32);
        late.fill(Qt::red);
        const RegionPreviewImage preview{late, RegionPreview{old, {960, 540}, {old.width, old.height}}};

        h.window->viewState().decreaseZoom();
        h.window->viewState().decreaseZoom();
        h.advance(0.05);
        QVERIFY(a.zoomAnimating());
        const double wide = a.zoomFactor();
        QVERIFY(wide < narrow);
        h.window->session().previewImageArrived(a.camera(), preview);

        const QImage shown = a.preview()->image();
        const PixelRect view = zoomCropRect(960, 540, wide);
        // The image's own scale (1 frame pixel per image pixel), shrunk to fit the image's size.
        const double scale = std::min(double(old.width) / view.width, double(old.height) / view.height);
        QVERIFY(std::abs(shown.width() - view.width * scale) <= 1);
        QVERIFY(std::abs(shown.height() - view.height * scale) <= 1);
        const QRectF expected((old.x - view.x) * scale, (old.y - view.y) * scale, old.width * scale,
                              old.height * scale);
        const QRect red = redArea(shown);
        QVERIFY2(std::abs(red.left() - expected.left()) <= 1.5 &&
                     std::abs(red.top() - expected.top()) <= 1.5 &&
                     std::abs(red.right() + 1 - expected.right()) <= 1.5 &&
                     std::abs(red.bottom() + 1 - expected.bottom()) <= 1.5,
                 qPrintable(QStringLiteral("red %1,%2 %3x%4")
                                .arg(red.x())
                                .arg(red.y())
                                .arg(red.width())
                                .arg(red.height())));
        QCOMPARE(qGray(shown.pixel(0, 0)), 0);

        // Zooming back in past the image's region, the same image is cut, not placed.
        h.window->viewState().resetZoom();
        settleZoom(h);
        a.zoomSlider()->setValue(zoomSliderMaximum);
        settleZoom(h);
        const PixelRect deep = zoomCropRect(960, 540, 5.0);
        QCOMPARE(a.preview()->image().size(), QSize(deep.width, deep.height));
        QCOMPARE(redArea(a.preview()->image()), QRect(0, 0, deep.width, deep.height));
    }

    // Images are asked for at the device pixels of the largest showing view: the main preview,
    // the fullscreen preview while it is open, and the main one again once it closes.
    void theSurfaceFollowsTheShowingView()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.window->window()->show();
        QCoreApplication::processEvents();
        const auto devicePixels = [](const QWidget *view) {
            const QSize size = view->contentsRect().size() * view->devicePixelRatioF();
            return PixelSize{size.width(), size.height()};
        };
        const PixelSize main = devicePixels(a.preview());
        QVERIFY(main.width > 0 && main.height > 0);
        QCOMPARE(h.window->viewState().previewView().surface, main);

        h.window->enterFullscreenPreview();
        QCoreApplication::processEvents();
        const PixelSize fullscreen = devicePixels(h.window->fullscreen().fullscreenImageView);
        QVERIFY(fullscreen != main);
        QTRY_COMPARE(h.window->viewState().previewView().surface, fullscreen);

        h.window->window()->resize(1400, 900); // resized behind the fullscreen view
        QCoreApplication::processEvents();
        QCOMPARE(h.window->viewState().previewView().surface, fullscreen);
        h.window->exitFullscreenPreview();
        QCoreApplication::processEvents();
        QCOMPARE(h.window->viewState().previewView().surface, devicePixels(a.preview()));
        QVERIFY(devicePixels(a.preview()) != main);
    }

    // While the picture is held during a reconnect, zoom and the fullscreen preview work on it.
    void theHeldPictureZooms()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.window->window()->show();
        h.finishLaunching();
        h.deliverFrame(960, 540);
        h.window->session().captureDeviceWasDisconnected(defaultSimulatedMicroscope().device);
        QVERIFY(a.holdingLastFrame());
        QCOMPARE(a.zoomFactor(), 1.0);

        for (int i = 0; i < 4; ++i)
            h.window->viewState().increaseZoom();
        settleZoom(h);
        const PixelRect crop = zoomCropRect(960, 540, a.zoomFactor());
        QVERIFY(a.zoomFactor() > 1.5);
        QVERIFY(a.holdingLastFrame());
        QCOMPARE(a.preview()->image(), patternFrame(960, 540).copy(crop.x, crop.y, crop.width, crop.height));

        h.window->enterFullscreenPreview();
        QVERIFY(h.window->fullscreen().isOpen());
        h.window->viewState().increaseZoom();
        settleZoom(h);
        const PixelRect closer = zoomCropRect(960, 540, a.zoomFactor());
        const QImage expected = patternFrame(960, 540).copy(closer.x, closer.y, closer.width, closer.height);
        QCOMPARE(a.preview()->image(), expected);
        QCOMPARE(h.window->fullscreen().fullscreenImageView->image(), expected);
        QVERIFY(a.holdingLastFrame());
        h.window->exitFullscreenPreview();
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::PreviewRegionWindowTest)
#include "preview_region_window_test.moc"
