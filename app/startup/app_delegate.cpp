/*
 * AppDelegate creates the main window once, on the first call to applicationDidFinishLaunching,
 * after an optional camera-access warning. It then starts a background sweep of the window's save
 * folder. Both applicationWillTerminate and the destructor release the window, so the window goes
 * away whether aboutToQuit arrives or the delegate is simply destroyed.
 */
#include "app/startup/app_delegate.h"

#include "app/core/localization.h"
#include "app/core/platform_texts.h"
#include "app/core/stale_temporary_sweep.h"
#include "app/window/recording/save_folder.h"
#include "platform/camera_access/camera_access_check.h"

#include <QFile>
#include <QMessageBox>
#include <QThreadPool>

namespace tarnel
{

AppDelegate::AppDelegate(std::unique_ptr<CameraAccessCheck> accessCheck, EnvironmentFactory makeEnvironment,
                         QObject *parent)
    : QObject(parent), accessCheck_(std::move(accessCheck)), makeEnvironment_(std::move(makeEnvironment))
{
    // The default alert is a modal warning box that blocks until dismissed.
    showAccessAlert = [](const QString &message, const QString &informative) {
        QMessageBox alert;
        alert.setIcon(QMessageBox::Warning);
        alert.setWindowTitle(QStringLiteral("TARNEL"));
        alert.setText(message);
        alert.setInformativeText(informative);
        alert.exec();
    };
}

AppDelegate::~AppDelegate()
{
    // If aboutToQuit already released the window, this second release finds an empty pointer and
    // does nothing.
    applicationWillTerminate();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // A repeated call returns without making a second window.
    if (mainWindow_)
        return;
    // The warning appears only when a check exists, reports a camera it cannot open, and an alert
    // function is set. The window opens either way.
    if (accessCheck_ && !accessCheck_->canOpenEveryCamera() && showAccessAlert)
        showAccessAlert(
            localized(QStringLiteral("需要摄像头权限"), QStringLiteral("Camera permission required")),
            localized(platform_texts::cameraPermissionAdvice.chinese(),
                      platform_texts::cameraPermissionAdvice.english()));
    mainWindow_ = std::make_unique<MainWindowController>(makeEnvironment_());
    mainWindow_->showWindow();
    // The folder comes from the window's own save folder, so the sweep can only start once the
    // window exists.
    sweepSaveFolderInBackground(mainWindow_->saveFolder().folderPath());
}

// The path is turned into the local file-name encoding with QFile::encodeName before it leaves the
// UI thread as a std::string.
void AppDelegate::sweepSaveFolderInBackground(const QString &folder)
{
    // Temporaries of a killed run are cleared off the UI thread: the folder may be on a slow or
    // sleeping drive. The job owns its copy of the path and nothing else.
    QThreadPool::globalInstance()->start(
        [path = QFile::encodeName(folder).toStdString()] { sweepStaleTemporaries(path); });
}

void AppDelegate::applicationWillTerminate()
{
    mainWindow_.reset();
}

} // namespace tarnel
