// TarnelMac: the live microscope viewer. `--demo` runs it on the simulated microscope, for a
// machine without a camera.

#include "app/core/application_identity.h"
#include "app/core/localization.h"
#include "app/startup/app_delegate.h"
#include "app/startup/demo_controls.h"
#include "app/startup/platform_environment.h"
#include "app/startup/quit_signals.h"
#include "app/window/tarnel_theme.h"
#include "platform/camera_access/camera_access_check.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <cstring>
#include <memory>

int main(int argc, char *argv[])
{
    bool demo = false;
    for (int i = 1; i < argc; ++i)
        demo = demo || std::strcmp(argv[i], "--demo") == 0;
    if (demo)
        tarnel::DemoControls::blockSignals();
    tarnel::QuitSignals::install();

    // The program-wide tables (settings keys, limits, languages, texts, resolutions) are
    // constant data, complete before main() runs.
    QApplication::setApplicationName(QStringLiteral("TARNEL"));
    QApplication::setApplicationDisplayName(QStringLiteral("TARNEL"));
    // Names the desktop entry; under Wayland it is also the window's app id.
    QApplication::setDesktopFileName(QLatin1String(tarnel::applicationId));
    QApplication app(argc, argv);

    QApplication::setWindowIcon(tarnel::applicationIcon());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(tarnel::TarnelTheme::darkPalette());
    QApplication::setQuitOnLastWindowClosed(true);
    tarnel::QuitSignals quitSignals;

    tarnel::DemoPlatform demoPlatform;
    std::unique_ptr<tarnel::DemoControls> demoControls;
    if (demo)
        demoControls = std::make_unique<tarnel::DemoControls>(demoPlatform);
    tarnel::AppDelegate delegate(tarnel::makeCameraAccessCheck(demo), [demo, &demoPlatform] {
        return demo ? tarnel::makeDemoEnvironment(demoPlatform) : tarnel::makeSystemEnvironment();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &tarnel::AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, &delegate, &tarnel::AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
