#pragma once
// The application's delegate: after launch it checks camera access once, then builds and
// shows the single main window, which it owns until the application quits, and clears the save
// folder of what a killed earlier run left there. UI thread.

#include "app/window/main_window_controller.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tarnel
{

class CameraAccessCheck;

class AppDelegate : public QObject
{
    Q_OBJECT
  public:
    using EnvironmentFactory = std::function<MainWindowEnvironment()>;

    AppDelegate(std::unique_ptr<CameraAccessCheck> accessCheck, EnvironmentFactory makeEnvironment,
                QObject *parent = nullptr);
    ~AppDelegate() override;

    // Asks for camera access and, whatever the answer, opens the main window.
    void applicationDidFinishLaunching();
    // Releases the main window; its teardown stops recording, the button helper and the camera.
    void applicationWillTerminate();

    MainWindowController *mainWindow() const { return mainWindow_.get(); }

    // Shows the alert about camera access; replaceable so tests need not click a modal box.
    std::function<void(const QString &message, const QString &informative)> showAccessAlert;

  private:
    static void sweepSaveFolderInBackground(const QString &folder);

    std::unique_ptr<CameraAccessCheck> accessCheck_;
    EnvironmentFactory makeEnvironment_;
    std::unique_ptr<MainWindowController> mainWindow_;
};

} // namespace tarnel
