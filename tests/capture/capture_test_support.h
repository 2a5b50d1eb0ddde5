#pragma once
// What the capture tests share: one QCoreApplication in English with its settings in a
// temporary folder, and a delegate that records what the controller tells it.

#include "app/camera/camera_controller.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

namespace tarnel::testing
{

// Created once, before any test touches Qt; never destroyed (gtest has no hook after main).
inline QCoreApplication &testApplication()
{
    static QTemporaryDir *settingsHome = [] {
        auto *dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        qputenv("LANGUAGE", "en");
        qputenv("LC_ALL", "C");
        return dir;
    }();
    (void)settingsHome;
    static int argc = 1;
    static char name[] = "tarnel_capture_tests";
    static char *argv[] = {name, nullptr};
    static auto *app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs the queued calls that are waiting for the UI thread.
inline void runUiThreadCalls()
{
    testApplication();
    QCoreApplication::sendPostedEvents();
}

class RecordingDelegate : public QObject, public CameraControllerDelegate
{
  public:
    void previewImageArrived(CameraController &, const RegionPreviewImage &preview) override
    {
        previews.push_back(preview.image);
    }
    void cameraController(CameraController &, const QString &status) override { statuses.push_back(status); }
    void cameraController(CameraController &, bool active, const std::optional<QString> &url) override
    {
        recordingChanges.push_back({active, url});
    }
    void cameraControllerDidLoseStream(CameraController &, const QString &reason) override
    {
        lostStreams.push_back(reason);
    }

    std::vector<QImage> previews;
    std::vector<QString> statuses;
    std::vector<std::pair<bool, std::optional<QString>>> recordingChanges;
    std::vector<QString> lostStreams;
};

} // namespace tarnel::testing
