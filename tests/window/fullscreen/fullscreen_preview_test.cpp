// The fullscreen preview: one window over the whole screen of the main window, every way out
// clearing every field, the hint's fade on the manual clock and the overlay placement.

#include "tests/window/window_test_main.h"

#include "app/window/fullscreen/fullscreen_preview.h"
#include "app/window/fullscreen/tarnel_fullscreen_window.h"
#include "app/window/keys/keyboard_shortcut_filter.h"
#include "app/window/overlay/preview_toast_icon_badge_view.h"
#include "app/window/view/preview_image_view.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>

namespace tarnel
{

// Builds an 800x500 main widget with a preview image view and a FullscreenPreview driven by the
// manual scheduler. Members are built in the order they are declared, so the scheduler, main,
// mainPreview and image all exist before preview uses them, and keys exists before the filter that
// refers to it.
struct PreviewFixture {
    PreviewFixture()
    {
        main.resize(800, 500);
        main.show();
        // This 64x48 image is what the fullscreen view must start from, as compared in
        // opensOneWindowOverTheScreen.
        mainPreview->setImage(image);
    }
    bool allFieldsSet() const
    {
        // All seven public pointers must be set while the preview is open. allFieldsClear checks
        // that the same seven are all null afterwards.
        return preview.fullscreenWindow && preview.fullscreenImageView && preview.fullscreenRootView &&
               preview.fullscreenDisconnectedLabel && preview.fullscreenActionBar &&
               preview.fullscreenActionIconBadge && preview.fullscreenActionMessageLabel;
    }
    bool allFieldsClear() const
    {
        return !preview.fullscreenWindow && !preview.fullscreenImageView && !preview.fullscreenRootView &&
               !preview.fullscreenDisconnectedLabel && !preview.fullscreenActionBar &&
               !preview.fullscreenActionIconBadge && !preview.fullscreenActionMessageLabel;
    }
    static int openWindows()
    {
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += qobject_cast<TarnelFullscreenWindow *>(w) && w->isVisible();
        return count;
    }

    // The application's key filter reads Escape; here it speaks to the preview alone.
    struct Keys : ShortcutTarget {
        explicit Keys(FullscreenPreview &p) : preview(p) {}
        bool auxiliaryWindowVisible() const override { return false; }
        bool fullscreenPreviewOpen() const override { return preview.isOpen(); }
        // Only ExitFullscreen is acted on, and every other command is ignored.
        void performShortcut(WindowCommand command) override
        {
            if (command == WindowCommand::ExitFullscreen)
                preview.exitFullscreenPreview();
        }
        FullscreenPreview &preview;
    };

    ManualUiScheduler scheduler;
    QWidget main;
    // The view is parented to main, so main deletes it rather than the fixture.
    PreviewImageView *mainPreview = new PreviewImageView(&main);
    QImage image = QImage(64, 48, QImage::Format_RGB32);
    FullscreenPreview preview{&main, mainPreview, scheduler};
    Keys keys{preview};
    KeyboardShortcutFilter filter{keys};
};

class FullscreenPreviewTest : public QObject
{
    Q_OBJECT
  private slots:
    // A second enter while the preview is already open emits no second opened signal and builds no
    // second window.
    void opensOneWindowOverTheScreen()
    {
        PreviewFixture f;
        QSignalSpy opened(&f.preview, &FullscreenPreview::opened);
        f.preview.enterFullscreenPreview();
        f.preview.enterFullscreenPreview();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(PreviewFixture::openWindows(), 1);
        QVERIFY(f.allFieldsSet());

        TarnelFullscreenWindow *window = f.preview.fullscreenWindow;
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        QCOMPARE(window->screen(), f.main.screen());
        // The window must sit on the main window's screen and cover that screen's whole geometry,
        // while the image view fills the window.
        QCOMPARE(window->geometry(), f.main.screen()->geometry());
        QCOMPARE(f.preview.fullscreenImageView->geometry(), window->rect());
        // It starts from the main preview's image, and the frames after it are the owner's.
        QCOMPARE(f.preview.fullscreenImageView->image(), f.image);
        QVERIFY(window->hintLabel() && window->hintLabel()->isVisible());
        QVERIFY(f.preview.fullscreenDisconnectedLabel->isHidden());
        QVERIFY(f.preview.fullscreenActionBar->isHidden());
    }

    void everyWayOutClearsTheFields_data()
    {
        QTest::addColumn<QString>("route");
        for (const char *route : {"escape on the window", "escape on the image", "double click on the image",
                                  "toggle", "window closed"})
            QTest::newRow(route) << QString::fromLatin1(route);
    }

    void everyWayOutClearsTheFields()
    {
        // Each of the five routes must leave every field null, emit closed exactly once and delete
        // the window.
        QFETCH(QString, route);
        PreviewFixture f;
        QSignalSpy closed(&f.preview, &FullscreenPreview::closed);
        f.preview.enterFullscreenPreview();
        QPointer<TarnelFullscreenWindow> window = f.preview.fullscreenWindow;
        PreviewImageView *view = f.preview.fullscreenImageView;

        if (route == QLatin1String("escape on the window"))
            QTest::keyClick(window, Qt::Key_Escape);
        else if (route == QLatin1String("escape on the image"))
            QTest::keyClick(view, Qt::Key_Escape);
        else if (route == QLatin1String("double click on the image"))
            QTest::mouseDClick(view, Qt::LeftButton);
        else if (route == QLatin1String("toggle"))
            f.preview.fullscreenClicked();
        else
            window->close();

        QVERIFY(f.allFieldsClear());
        QCOMPARE(closed.count(), 1);
        // This uses QTRY because the QPointer turns null only once the window is actually deleted,
        // which may need events to be processed first.
        QTRY_VERIFY(!window); // thrown away
        QCOMPARE(PreviewFixture::openWindows(), 0);

        // Leaving again does nothing; the next open builds everything anew.
        f.preview.exitFullscreenPreview();
        // Leaving while already closed emits nothing more.
        QCOMPARE(closed.count(), 1);
        // From the closed state the toggle opens again and builds a new window with its own hint.
        f.preview.fullscreenClicked();
        QVERIFY(f.allFieldsSet());
        QVERIFY(f.preview.fullscreenWindow->hintLabel());
    }

    void hintFadesOutAfterItsDelay()
    {
        PreviewFixture f;
        f.preview.enterFullscreenPreview();
        TarnelFullscreenWindow *window = f.preview.fullscreenWindow;
        const auto opacity = [&] {
            return static_cast<QGraphicsOpacityEffect *>(window->hintLabel()->graphicsEffect())->opacity();
        };
        QCOMPARE(window->hintLabel()->text(), QStringLiteral("Press Esc to exit fullscreen preview"));
        // With the numbers here: at 2.19 s the opacity is still 1. At 2.19 + 0.01 + 0.175 = 2.375
        // s the fade, which starts at 2.2 s and lasts 0.35 s, is halfway, so the opacity is near
        // 0.5. At 2.55 s the hint is gone and no timers remain.
        f.scheduler.advance(2.19);
        QCOMPARE(opacity(), 1.0);
        f.scheduler.advance(0.01 + 0.35 / 2);
        QVERIFY(opacity() > 0.4 && opacity() < 0.6);
        f.scheduler.advance(0.35 / 2);
        QVERIFY(!window->hintLabel());
        QCOMPARE(f.scheduler.activeTimerCount(), 0);
    }

    // Closing while the hint fades leaves no timer behind to touch the deleted window.
    void closingMidFadeStopsTheHint()
    {
        PreviewFixture f;
        f.preview.enterFullscreenPreview();
        // 2.3 s falls inside the fade that runs from 2.2 to 2.55 s, so a fade timer is running at
        // the moment of exit.
        f.scheduler.advance(2.3);
        QPointer<TarnelFullscreenWindow> window = f.preview.fullscreenWindow;
        f.preview.exitFullscreenPreview();
        QTRY_VERIFY(!window);
        QCOMPARE(f.scheduler.activeTimerCount(), 0);
        // Advancing the clock after the close would fire any timer left behind; with the count at
        // 0, nothing runs.
        f.scheduler.advance(1.0);
    }

    void overlaysArePlaced()
    {
        PreviewFixture f;
        f.preview.enterFullscreenPreview();
        TarnelFullscreenWindow *window = f.preview.fullscreenWindow;
        const QRect screen = window->rect();

        f.preview.fullscreenActionMessageLabel->setText(QStringLiteral("Photo saved successfully"));
        f.preview.fullscreenActionBar->show();
        // The bar's width settles only after layout, hence QTRY. It sits at (24, 24) and is 32
        // tall, and a 300-character message stops its width at 420.
        QTRY_VERIFY(f.preview.fullscreenActionBar->width() > 164);
        QCOMPARE(f.preview.fullscreenActionBar->pos(), QPoint(24, 24));
        QCOMPARE(f.preview.fullscreenActionBar->height(), 32);
        f.preview.fullscreenActionMessageLabel->setText(QString(300, QLatin1Char('x')));
        QTRY_COMPARE(f.preview.fullscreenActionBar->width(), 420);
        QCOMPARE(f.preview.fullscreenActionIconBadge->geometry().left(), 10);
        QCOMPARE(f.preview.fullscreenActionIconBadge->size(), QSize(18, 18));

        QLabel *message = f.preview.fullscreenDisconnectedLabel;
        // After the newline, the 40 spaces each become "word ", giving a long line that must wrap.
        // The label must then keep 60 pixels clear on each side and be centred on the screen
        // within 1 pixel.
        message->setText(QStringLiteral("Camera disconnected\n") +
                         QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("word ")));
        message->show();
        QTRY_VERIFY(message->geometry().left() >= 60);
        QVERIFY(message->geometry().right() <= screen.right() - 60);
        QVERIFY(qAbs(message->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(message->geometry().center().y() - screen.center().y()) <= 1);

        QLabel *hint = window->hintLabel();
        QCOMPARE(hint->geometry().top(), 4);
        QCOMPARE(hint->height(), 30);
        QVERIFY(hint->width() >= 260);
        // Back to front: image, message, bar, hint.
        const QObjectList order = f.preview.fullscreenRootView->children();
        QVERIFY(order.indexOf(f.preview.fullscreenImageView) < order.indexOf(message));
        QVERIFY(order.indexOf(message) < order.indexOf(f.preview.fullscreenActionBar));
        QVERIFY(order.indexOf(f.preview.fullscreenActionBar) < order.indexOf(hint));
    }

    // A picture for a person to look at; only when TARNEL_SHOTS_DIR names a folder.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("TARNEL_SHOTS_DIR");
        if (folder.isEmpty())
            QSKIP("set TARNEL_SHOTS_DIR to write the picture");
        PreviewFixture f;
        // The gradient frame runs red from 0 to 254 across x (959*255/960 truncates to 254), green
        // from 0 to 254 down y, and keeps blue fixed at 120.
        QImage frame(960, 540, QImage::Format_RGB32);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixel(x, y, qRgb(x * 255 / 960, y * 255 / 540, 120));
        f.mainPreview->setImage(frame);
        f.preview.enterFullscreenPreview();
        f.preview.fullscreenActionIconBadge->setSymbol(QStringLiteral("\u2713"));
        f.preview.fullscreenActionIconBadge->setAccentColor(QColor(0x22C55E));
        f.preview.fullscreenActionMessageLabel->setText(QStringLiteral("Photo saved successfully"));
        f.preview.fullscreenActionBar->show();
        // The 50 ms wait lets the bar lay out and paint before the grab.
        QTest::qWait(50);
        QVERIFY(f.preview.fullscreenWindow->grab().save(folder + QStringLiteral("/fullscreen.png")));
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::FullscreenPreviewTest)
#include "fullscreen_preview_test.moc"
