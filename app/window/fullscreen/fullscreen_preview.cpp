/*
 * Owns the fullscreen preview's lifetime. Entering builds a TarnelFullscreenWindow on the main
 * window's screen, routes its close request and image double click back to
 * exitFullscreenPreview(), stores the window's overlay widgets in the public fields, then shows it
 * and emits opened(). Leaving unhooks those callbacks, clears the fields, emits closed(), hides
 * the window and schedules its deletion.
 */
#include "app/window/fullscreen/fullscreen_preview.h"

#include "app/window/fullscreen/tarnel_fullscreen_window.h"
#include "app/window/view/preview_image_view.h"

#include <QScreen>

namespace tarnel
{

FullscreenPreview::FullscreenPreview(QWidget *mainWindow, PreviewImageView *mainPreview,
                                     UiScheduler &scheduler, QObject *parent)
    : QObject(parent), mainWindow_(mainWindow), mainPreview_(mainPreview), scheduler_(scheduler)
{
}

FullscreenPreview::~FullscreenPreview()
{
    // Taken before exitFullscreenPreview() nulls the field; the QPointer reads null if the window
    // is already gone, and the delete then does nothing.
    QPointer<TarnelFullscreenWindow> window = fullscreenWindow;
    exitFullscreenPreview();
    delete window.data(); // no event loop may be left to delete it later
}

void FullscreenPreview::fullscreenClicked()
{
    if (isOpen())
        exitFullscreenPreview();
    else
        enterFullscreenPreview();
}

void FullscreenPreview::enterFullscreenPreview()
{
    if (fullscreenWindow)
        return;
    QScreen *screen = TarnelFullscreenWindow::screenFor(mainWindow_);
    if (!screen)
        return;

    auto *window = new TarnelFullscreenWindow(scheduler_);
    // Every callback holds this object weakly: it may be gone before the window is.
    QPointer<FullscreenPreview> self(this);
    const auto leave = [self] {
        if (self)
            self->exitFullscreenPreview();
    };
    window->onCloseRequested = leave;
    window->imageView()->onDoubleClick = leave;
    // mainPreview_ is a QPointer, so when the main preview is gone the window opens with no image.
    if (mainPreview_)
        window->imageView()->setImage(mainPreview_->image());

    // Filled before presentOn() and opened(), so anything those trigger already sees isOpen() true
    // and the stored widgets.
    fullscreenWindow = window;
    fullscreenImageView = window->imageView();
    fullscreenRootView = window->rootView();
    fullscreenDisconnectedLabel = window->disconnectedLabel();
    fullscreenActionBar = window->actionBar();
    fullscreenActionIconBadge = window->actionIconBadge();
    fullscreenActionMessageLabel = window->actionMessageLabel();

    window->presentOn(screen);
    emit opened(window);
}

void FullscreenPreview::exitFullscreenPreview()
{
    if (!fullscreenWindow)
        return;
    TarnelFullscreenWindow *window = fullscreenWindow;
    // Unhooked first, so a close or double click that arrives before the deferred deletion cannot
    // call back in.
    window->onCloseRequested = nullptr;
    window->imageView()->onDoubleClick = nullptr;

    // Cleared before closed() is emitted, so its handlers already see isOpen() false.
    fullscreenWindow = nullptr;
    fullscreenImageView = nullptr;
    fullscreenRootView = nullptr;
    fullscreenDisconnectedLabel = nullptr;
    fullscreenActionBar = nullptr;
    fullscreenActionIconBadge = nullptr;
    fullscreenActionMessageLabel = nullptr;

    emit closed(window);
    window->hide();
    // Not deleted at once: the way out may be an event the window is still handling.
    window->deleteLater();
}

} // namespace tarnel
