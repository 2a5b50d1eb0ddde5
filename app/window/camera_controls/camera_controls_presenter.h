#pragma once
// The "Camera Controls" window as the main window runs it: made the first time it is asked
// for (most sessions never open it), shown beside the main window, raised when asked for
// again, relabelled on a language switch, and closed with the main window.
//
// Thread: UI thread only.

#include "app/camera/camera_controls_session.h"
#include "app/core/ui_scheduler.h"

#include <QPointer>
#include <memory>

class QWidget;

namespace tarnel
{

class CameraControlsWindow;

class CameraControlsPresenter
{
  public:
    // `mainWindow` parents the window; `scheduler` is borrowed and must outlive this.
    CameraControlsPresenter(QWidget *mainWindow, std::shared_ptr<CameraControlsSession> session,
                            UiScheduler &scheduler);
    ~CameraControlsPresenter();
    CameraControlsPresenter(const CameraControlsPresenter &) = delete;
    CameraControlsPresenter &operator=(const CameraControlsPresenter &) = delete;

    void showCameraControlsWindow();
    // Sets the window's texts again in the current language, when it exists.
    void retranslate();

    // Null until first shown.
    CameraControlsWindow *window() const;

  private:
    QPointer<QWidget> mainWindow_;
    const std::shared_ptr<CameraControlsSession> session_;
    UiScheduler &scheduler_;
    QPointer<CameraControlsWindow> window_;
};

} // namespace tarnel
