// TarnelMac: the live microscope viewer. `--demo` runs it on the simulated microscope, for a
// machine without a camera. `--print-helper-path` prints where the button helper is looked for
// and exits, without opening a window (packaging and support checks use it).

#include "app/buttons/helper_location.h"
#include "app/core/application_identity.h"
#include "app/core/localization.h"
#include "app/startup/app_delegate.h"
#include "app/startup/demo_controls.h"
#include "app/startup/platform_environment.h"
#include "app/startup/quit_signals.h"
#include "app/window/widgets/tarnel_theme.h"
#include "platform/camera_access/camera_access_check.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

bool hasOption(int argc, char *argv[], const char *option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

int printHelperPath(int argc, char *argv[])
{
    // A core application is enough to know the executable's folder; no display is needed.
    QCoreApplication app(argc, argv);
    std::printf("%s\n", QFile::encodeName(tarnel::findHelperPath()).constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (hasOption(argc, argv, "--print-helper-path"))
        return printHelperPath(argc, argv);
    const bool demo = hasOption(argc, argv, "--demo");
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
