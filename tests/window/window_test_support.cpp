/*
 * Builds a main window controller over simulated cameras, a manual scheduler, silent sounds, fake
 * file and desktop hooks and, outside demo mode, a fake button helper. It keeps raw pointers to
 * each fake so tests can drive and inspect them after ownership has moved into the environment.
 * Time moves only through advance. After the manual clock steps, and after each scheduler action,
 * posted events are pumped until the session stops listing devices. Static helpers produce unpaced
 * camera configurations, and patternFrame makes a frame whose pixel values encode their own
 * coordinates.
 */
#include "window_test_support.h"

#include "app/window/view/preview_container.h"
#include "app/window/view/region_display.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace tarnel
{

QWidget *MainWindowTestAccess::previewContainer() const
{
    return w.widgets().previewContainer;
}

WindowHarness::WindowHarness(std::vector<SimulatedCameraConfig> cameras, bool demo,
                             CameraController::Options cameraOptions)
    : system(SimulatedCameraSystem::create(std::move(cameras)))
{
    MainWindowEnvironment environment;
    environment.camera = CameraController::create(system->createBackend(), std::move(cameraOptions));
    environment.deviceMonitor = system->createMonitor();
    auto sleep = std::make_unique<SimulatedSleepWakeMonitor>();
    // The raw pointer must be taken before the unique_ptr is moved into the environment, which
    // takes ownership; the same pattern is used for the scheduler, sounds and button client below.
    sleepWake = sleep.get();
    environment.sleepWake = std::move(sleep);
    auto clock = std::make_unique<ManualUiScheduler>();
    scheduler = clock.get();
    // A scheduled action may ask for a device list that arrives asynchronously. Waiting right
    // after each action keeps later timers from firing before that list is in. The lambda captures
    // this, so the harness must outlive the scheduler.
    scheduler->setAfterEachAction([this] { waitForDeviceList(); });
    environment.scheduler = std::move(clock);
    environment.demoMode = demo;
    auto silent = std::make_unique<SilentSoundEffects>();
    sounds = silent.get();
    environment.sounds = std::move(silent);
    environment.freeSpace = freeSpace;
    environment.photoFiles = photoFiles;
    environment.desktop.chooseDirectory = [this](QWidget *, const QString &start) {
        chooserStart = start;
        return chosenFolder;
    };
    environment.desktop.openInFileManager = [this](const QString &folder) {
        openedFolders << folder;
        return true;
    };
    // Demo mode gets no button helper, so access->buttonClient stays null and buttonHelperRunning
    // reports false.
    FakeButtonHelperClient *client = nullptr;
    if (!demo) {
        auto fake = std::make_unique<FakeButtonHelperClient>();
        client = fake.get();
        environment.buttonHelper = std::move(fake);
    }
    window = std::make_unique<MainWindowController>(std::move(environment));
    access = std::make_unique<MainWindowTestAccess>(*window);
    access->buttonClient = client;
    window->window()->resize(1260, 780);
}

WindowHarness::~WindowHarness()
{
    // Access holds a reference into the window, so it is destroyed first. Resetting window then
    // makes waitForDeviceList return early if any scheduler callback still runs.
    access.reset();
    window.reset();
}

void WindowHarness::finishLaunching()
{
    // 0.4 s is the delay of the first device scan, so advancing that far makes it fire and its
    // list is awaited.
    advance(0.4);
}

void WindowHarness::advance(double seconds)
{
    scheduler->advance(seconds);
    waitForDeviceList();
}

void WindowHarness::waitForDeviceList()
{
    if (!window)
        return;
    QElapsedTimer waited;
    waited.start();
    // Polls for at most 10'000 ms. Each pass delivers posted events, which is how a list reply
    // reaches the session, and it sleeps 1 ms only if the list is still awaited.
    while (window->session().isListingDevices() && waited.elapsed() < 10'000) {
        QCoreApplication::sendPostedEvents();
        if (window->session().isListingDevices())
            QThread::msleep(1);
    }
    // On failure QVERIFY2 marks the current test failed and returns from this helper only, not
    // from the test function that called it.
    QVERIFY2(!window->session().isListingDevices(), "the camera list never arrived");
}

void WindowHarness::deliverFrame(int width, int height)
{
    // The frame is passed with the controller's own camera as its source, the way the controller
    // itself would report it.
    window->session().previewImageArrived(access->camera(), wholeFramePreview(patternFrame(width, height)));
}

SimulatedCameraConfig WindowHarness::manualMicroscope()
{
    SimulatedCameraConfig config = defaultSimulatedMicroscope();
    config.paced = false;
    return config;
}

SimulatedCameraConfig WindowHarness::camera(const std::string &name, const std::string &uniqueID,
                                            CameraDeviceType type, std::vector<std::pair<int, int>> sizes)
{
    SimulatedCameraConfig config;
    config.paced = false;
    config.device.uniqueID = uniqueID;
    config.device.localizedName = name;
    config.device.deviceType = type;
    // Each size becomes one MJPEG format with a single {30, 30} rate entry. The default sizes give
    // 1280×720 and 640×480.
    for (auto [w, h] : sizes)
        config.device.formats.push_back({PixelFormat::MJPEG, w, h, {{30, 30}}});
    return config;
}

QImage patternFrame(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8));
    }
    return image;
}

} // namespace tarnel
