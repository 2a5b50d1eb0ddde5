/*
 * Keeps the camera controls window behind a QPointer. It is created on the first request, with the
 * shared session, the scheduler and the main window as parent, and asked to present itself on
 * every request. A language switch reaches the window only once it exists.
 */
#include "app/window/camera_controls/camera_controls_presenter.h"

#include "app/core/thread_checks.h"
#include "app/window/camera_controls/camera_controls_window.h"

namespace tarnel
{

CameraControlsPresenter::CameraControlsPresenter(QWidget *mainWindow,
                                                 std::shared_ptr<CameraControlsSession> session,
                                                 UiScheduler &scheduler)
    : mainWindow_(mainWindow), session_(std::move(session)), scheduler_(scheduler)
{
}

CameraControlsPresenter::~CameraControlsPresenter()
{
    TARNEL_ASSERT_UI_THREAD();
    // Its timer comes from the scheduler, which may go before the main window does.
    delete window_.data();
}

void CameraControlsPresenter::showCameraControlsWindow()
{
    TARNEL_ASSERT_UI_THREAD();
    // If the window was deleted elsewhere, the QPointer is null and a new window is built with the
    // same session.
    if (!window_)
        window_ = new CameraControlsWindow(session_, scheduler_, mainWindow_);
    window_->present(mainWindow_);
}

CameraControlsWindow *CameraControlsPresenter::window() const
{
    return window_;
}

void CameraControlsPresenter::retranslate()
{
    TARNEL_ASSERT_UI_THREAD();
    if (window_)
        window_->retranslate();
}

} // namespace tarnel
