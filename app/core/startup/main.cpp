// TarnelMac: the live microscope viewer. `--demo` runs it on the simulated microscope, for a
// machine without a camera.

#include "app/core/localization.h"
#include "app/core/startup/app_delegate.h"
#include "app/core/startup/platform_environment.h"
#include "app/window/tarnel_theme.h"
#include "platform/camera_access/camera_access_check.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char *argv[])
{
    // The program-wide tables (settings keys, limits, languages, texts, resolutions) are
    // constant data, complete before main() runs.
    QApplication::setApplicationName(QStringLiteral("TARNEL"));
    QApplication::setApplicationDisplayName(QStringLiteral("TARNEL"));
    QApplication::setDesktopFileName(QStringLiteral("com.mobrey.tarnel"));
    QApplication app(argc, argv);

    const bool demo = app.arguments().contains(QStringLiteral("--demo"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(tarnel::TarnelTheme::darkPalette());
    QApplication::setQuitOnLastWindowClosed(true);

    tarnel::AppDelegate delegate(tarnel::makeCameraAccessCheck(demo), [demo] {
        return demo ? tarnel::makeDemoEnvironment() : tarnel::makeSystemEnvironment();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &tarnel::AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, &delegate, &tarnel::AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
