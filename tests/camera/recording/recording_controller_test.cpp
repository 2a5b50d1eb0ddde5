// Recording through the camera controller, driven by a simulated microscope that delivers
// frames on request, with the real FFmpeg writer or a scripted one: what the delegate hears
// and what is left on disk.

#include "app/camera/camera_controller.h"
#include "app/camera/recording/ffmpeg_movie_writer.h"
#include "platform/simulated/simulated_camera_system.h"

#include "fake_movie_file_system.h"
#include "movie_probe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace tarnel
{
namespace
{

namespace fs = std::filesystem;
constexpr std::int64_t frameNs = 33'333'333;

class QtApplicationEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        qputenv("LANGUAGE", "en");
        qputenv("XDG_CONFIG_HOME", QDir::tempPath().toUtf8() + "/tarnel-recording-tests-config");
        static int argc = 1;
        static char name[] = "tarnel_recording_controller_tests";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Before exit: Qt's own globals are gone by the time static destructors run.
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QCoreApplication> app_;
};
const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

class RecordingDelegate : public QObject, public CameraControllerDelegate
{
  public:
    std::vector<QString> started;
    std::vector<RecordingResult> ended;
    int previews = 0;

    void previewImageArrived(CameraController &, const RegionPreviewImage &) override { ++previews; }
    void recordingStarted(CameraController &, const QString &path) override { started.push_back(path); }
    void recordingEnded(CameraController &, const RecordingResult &result) override
    {
        ended.push_back(result);
    }
    void clear()
    {
        started.clear();
        ended.clear();
    }
};

using Outcome = RecordingResult::Outcome;

// A writer that only counts, failing where the test says.
struct WriterScript {
    std::optional<MovieWriteError> openError;
    std::optional<MovieWriteError> finishError;
    std::vector<std::int64_t> appended; // time stamps, in order
    std::vector<MovieSize> openedSizes;
    std::function<void()> beforeAppend; // on the recording queue; may block it
};

class ScriptedWriter final : public MovieWriter
{
  public:
    explicit ScriptedWriter(WriterScript &script) : script_(script) {}
    std::optional<MovieWriteError> append(const I420ImagePtr &, std::int64_t timestampNs) override
    {
        if (script_.beforeAppend)
            script_.beforeAppend();
        script_.appended.push_back(timestampNs);
        return std::nullopt;
    }
    MovieFinishOutcome finish() override { return {script_.finishError}; }

  private:
    WriterScript &script_;
};

class RecordingControllerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder_ =
            fs::temp_directory_path() / ("tarnel-recording-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fileSystem_ = std::make_shared<test::FakeMovieFileSystem>();
    }
    void TearDown() override
    {
        if (controller_) {
            controller_->stop();
            controller_->finishPendingWork();
        }
        controller_.reset();
        QCoreApplication::processEvents();
        fs::remove_all(folder_);
    }

    // A manual 320 x 240 MJPEG microscope, started; the writer is FFmpeg's unless a factory is given.
    void startCamera(MovieWriterFactory factory = {})
    {
        SimulatedCameraConfig camera = defaultSimulatedMicroscope();
        camera.paced = false;
        camera.device.formats = {{PixelFormat::MJPEG, 320, 240, {{30, 30}}}};
        cameras_ = SimulatedCameraSystem::create({camera});
        CameraController::Options options;
        options.movieFileSystem = fileSystem_;
        options.movieWriterFactory = factory ? std::move(factory) : ffmpegMovieWriterFactory(fileSystem_);
        controller_ = CameraController::create(cameras_->createBackend(), options);
        controller_->setDelegate(&delegate_);
        controller_->start(camera.device.uniqueID, CameraResolution{320, 240, 30});
        settle();
    }

    MovieWriterFactory scriptedFactory()
    {
        return [this](const MovieWriterSettings &settings) -> MovieWriterOpenResult {
            script_.openedSizes.push_back(settings.size);
            if (script_.openError)
                return {nullptr, *script_.openError};
            return {std::make_unique<ScriptedWriter>(script_), {}};
        };
    }

    // Runs every queue dry, then the UI thread's queued delegate calls.
    void settle()
    {
        controller_->finishPendingWork();
        QCoreApplication::processEvents();
    }

    // One frame, processed to the end before the next one comes.
    void deliverFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(cameras_->deliverFrame(nextTimestampNs_), 1);
            nextTimestampNs_ += frameNs;
            controller_->finishPendingWork();
        }
        QCoreApplication::processEvents();
    }

    QString pathFor(const char *name) const { return QString::fromStdString((folder_ / name).string()); }

    fs::path folder_;
    std::shared_ptr<test::FakeMovieFileSystem> fileSystem_;
    std::shared_ptr<SimulatedCameraSystem> cameras_;
    std::shared_ptr<CameraController> controller_;
    RecordingDelegate delegate_;
    WriterScript script_;
    std::int64_t nextTimestampNs_ = 2'000'000'000;
};

TEST_F(RecordingControllerTest, RecordsTheMicroscopeWithTheViewBurnedIn)
{
    struct Case {
        const char *name;
        int rotation;
        int width, height;
        const char *brand;
    } cases[] = {
        {"turned.MP4", 90, 240, 320, "isom"},
        {"upside-down.mov", 180, 320, 240, "qt  "},
        {"plain.m4v", 0, 320, 240, "qt  "},
    };
    startCamera();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate_.clear();
        controller_->updateMovieOutputViewOptions(true, c.rotation, 1.5);
        controller_->startRecording(pathFor(c.name));
        settle();
        EXPECT_TRUE(controller_->isRecording());
        deliverFrames(30);
        controller_->stopRecording();
        settle();
        EXPECT_FALSE(controller_->isRecording());
        EXPECT_EQ(delegate_.started, std::vector{pathFor(c.name)});
        ASSERT_EQ(delegate_.ended.size(), 1u);
        EXPECT_EQ(delegate_.ended[0].outcome, Outcome::Saved);
        EXPECT_EQ(delegate_.ended[0].path, pathFor(c.name));
        EXPECT_TRUE(delegate_.ended[0].hasFile());

        auto probe = test::probeMovie((folder_ / c.name).string());
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->majorBrand, c.brand);
        EXPECT_EQ(probe->codecName, "h264");
        EXPECT_EQ(probe->profile, 100); // High
        EXPECT_EQ(probe->width, c.width);
        EXPECT_EQ(probe->height, c.height);
        EXPECT_EQ(probe->pictures.size(), 30u);
        EXPECT_NEAR(probe->durationSeconds, 1.0, 0.05);
    }
}

TEST_F(RecordingControllerTest, SecondStartWhileRecordingIsIgnored)
{
    startCamera(scriptedFactory());
    controller_->startRecording(pathFor("first.mov"));
    controller_->startRecording(pathFor("second.mov"));
    settle();
    deliverFrames(3);
    controller_->stopRecording();
    settle();
    EXPECT_EQ(delegate_.started, std::vector{pathFor("first.mov")});
    ASSERT_EQ(delegate_.ended.size(), 1u);
    EXPECT_EQ(delegate_.ended[0].outcome, Outcome::Saved);
    EXPECT_EQ(delegate_.ended[0].path, pathFor("first.mov"));
    EXPECT_EQ(script_.appended.size(), 3u);
}

TEST_F(RecordingControllerTest, StopBeforeTheFirstFrameEndsEmptyAndLeavesNoFile)
{
    startCamera();
    {
        std::ofstream(folder_ / "old.mov") << "an older movie";
    }
    controller_->startRecording(pathFor("old.mov"));
    controller_->stopRecording();
    settle();
    deliverFrames(2); // frames after the stop are not recorded
    EXPECT_EQ(delegate_.started.size(), 1u);
    ASSERT_EQ(delegate_.ended.size(), 1u);
    EXPECT_EQ(delegate_.ended[0].outcome, Outcome::EndedEmpty);
    EXPECT_FALSE(delegate_.ended[0].hasFile());
    EXPECT_FALSE(fs::exists(folder_ / "old.mov"));
    // A stop with nothing recording says nothing.
    controller_->stopRecording();
    settle();
    EXPECT_EQ(delegate_.ended.size(), 1u);
}

TEST_F(RecordingControllerTest, FrameAlreadyQueuedWhenStopReturnsIsNotAppended)
{
    // The first frame's writer is being made when the stop comes.
    std::mutex mutex;
    std::condition_variable changed;
    bool creating = false, release = false;
    MovieWriterFactory real = ffmpegMovieWriterFactory(fileSystem_);
    startCamera([&](const MovieWriterSettings &settings) {
        {
            std::unique_lock lock(mutex);
            creating = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        }
        return real(settings);
    });
    controller_->startRecording(pathFor("queued.mov"));
    settle();
    ASSERT_EQ(cameras_->deliverFrame(nextTimestampNs_), 1);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return creating; });
    }
    controller_->stopRecording();
    {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    settle();
    ASSERT_EQ(delegate_.ended.size(), 1u);
    EXPECT_EQ(delegate_.ended[0].outcome, Outcome::EndedEmpty);
    EXPECT_FALSE(fs::exists(folder_ / "queued.mov"));
    EXPECT_FALSE(controller_->isRecording());
}

TEST_F(RecordingControllerTest, WriterFailuresEndTheRecordingWithTheirCause)
{
    struct Case {
        const char *what;
        std::optional<MovieWriteError> openError;
        std::optional<MovieWriteError> finishError;
        MovieWriteFailure failure;
        std::string detail; // as reported; a writer's silence gets words
        bool fileKept;
    } cases[] = {
        {"refused folder",
         MovieWriteError{MovieWriteFailure::FolderNotWritable,
                         "the folder is not writable (Permission denied)"},
         std::nullopt, MovieWriteFailure::FolderNotWritable, "the folder is not writable (Permission denied)",
         false},
        {"no encoder", MovieWriteError{MovieWriteFailure::EncoderUnavailable, "no H.264 encoder"},
         std::nullopt, MovieWriteFailure::EncoderUnavailable, "no H.264 encoder", false},
        {"silent open failure", MovieWriteError{MovieWriteFailure::WriteFailed, ""}, std::nullopt,
         MovieWriteFailure::WriteFailed, "startWriting failed", false},
        {"silent finish failure", std::nullopt, MovieWriteError{MovieWriteFailure::WriteFailed, ""},
         MovieWriteFailure::WriteFailed, "unknown error", true},
    };
    startCamera(scriptedFactory());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        script_.openError = c.openError;
        script_.finishError = c.finishError;
        delegate_.clear();
        controller_->startRecording(pathFor("x.mov"));
        settle();
        deliverFrames(2);
        if (!c.openError) {
            controller_->stopRecording();
            settle();
        }
        EXPECT_FALSE(controller_->isRecording());
        EXPECT_EQ(delegate_.started.size(), 1u);
        ASSERT_EQ(delegate_.ended.size(), 1u);
        const RecordingResult &ended = delegate_.ended[0];
        EXPECT_EQ(ended.outcome, Outcome::Failed);
        EXPECT_EQ(ended.error.failure, c.failure);
        EXPECT_EQ(ended.error.detail, c.detail);
        EXPECT_EQ(ended.fileKept, c.fileKept);
        EXPECT_EQ(ended.path, pathFor("x.mov"));
        // After a failed start a stop reports nothing more.
        controller_->stopRecording();
        settle();
        EXPECT_EQ(delegate_.ended.size(), 1u);
    }
}

TEST_F(RecordingControllerTest, RealFileFailuresNameTheirCause)
{
    startCamera();
    // A folder that has gone away.
    controller_->startRecording(pathFor("gone/x.mov"));
    settle();
    deliverFrames(1);
    // A disk that fills up while recording: reported at once, without waiting for a stop.
    controller_->startRecording(pathFor("full.mov"));
    settle();
    deliverFrames(3);
    fileSystem_->bytesUntilDiskFull = 0;
    deliverFrames(40);
    EXPECT_FALSE(controller_->isRecording());
    EXPECT_EQ(delegate_.started.size(), 2u);
    ASSERT_EQ(delegate_.ended.size(), 2u);
    EXPECT_EQ(delegate_.ended[0].outcome, Outcome::Failed);
    EXPECT_EQ(delegate_.ended[0].error.failure, MovieWriteFailure::FolderMissing);
    EXPECT_EQ(delegate_.ended[0].error.detail, "the folder does not exist (No such file or directory)");
    EXPECT_FALSE(delegate_.ended[0].hasFile());
    EXPECT_EQ(delegate_.ended[1].outcome, Outcome::Failed);
    EXPECT_EQ(delegate_.ended[1].error.failure, MovieWriteFailure::DiskFull);
    EXPECT_EQ(delegate_.ended[1].error.detail, "the disk is full");
    EXPECT_EQ(delegate_.ended[1].path, pathFor("full.mov"));
    EXPECT_TRUE(delegate_.ended[1].fileKept); // the frames before the disk filled stay playable
}

TEST_F(RecordingControllerTest, ASlowEncoderHoldsAFewFramesAndTheRestAreLeftOut)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool stuck = true;
    script_.beforeAppend = [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !stuck; });
    };
    startCamera(scriptedFactory());
    controller_->startRecording(pathFor("slow.mov"));
    settle();
    // The encoder is stuck on the first frame while ten more arrive, each given time to pass
    // the frame queue.
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(cameras_->deliverFrame(nextTimestampNs_), 1);
        nextTimestampNs_ += frameNs;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    {
        std::lock_guard lock(mutex);
        stuck = false;
        changed.notify_all();
    }
    settle();
    // A few waited for the encoder (a slow key frame costs nothing), the rest were left out:
    // the backlog is bounded.
    EXPECT_GE(script_.appended.size(), 2u);
    EXPECT_LE(script_.appended.size(), std::size_t(Recorder::inputCapacity) + 1);
    const std::size_t held = script_.appended.size();
    deliverFrames(3); // and the encoder, unstuck, takes every frame again
    EXPECT_EQ(script_.appended.size(), held + 3);
    controller_->stopRecording();
    settle();
}

// Recorded frames arrive in pairs when two decode lanes finish together, and the UI may still
// hold the image before them: the newest picture waits for the UI instead of being lost, so
// the live picture does not stand still while the recording goes on.
TEST_F(RecordingControllerTest, ARecordedPictureTheUiIsNotReadyForIsShownOnceItIs)
{
    startCamera(scriptedFactory());
    controller_->startRecording(pathFor("preview.mov"));
    settle();
    delegate_.previews = 0;
    for (int i = 0; i < 3; ++i) { // the UI takes nothing meanwhile
        ASSERT_EQ(cameras_->deliverFrame(nextTimestampNs_), 1);
        nextTimestampNs_ += frameNs;
        controller_->finishPendingWork();
    }
    QCoreApplication::processEvents(); // the first frame's image; the newest one is owed
    EXPECT_EQ(delegate_.previews, 1);
    settle();
    EXPECT_EQ(delegate_.previews, 2);
    settle(); // the picture in between was replaced by the newest, not shown after it
    EXPECT_EQ(delegate_.previews, 2);
    EXPECT_EQ(script_.appended.size(), 3u);
    controller_->stopRecording();
    settle();
}

TEST_F(RecordingControllerTest, MovieSizeIsFixedByTheRotationAtTheFirstFrame)
{
    startCamera(scriptedFactory());
    controller_->updateMovieOutputViewOptions(false, 270, std::nullopt);
    controller_->startRecording(pathFor("x.mov"));
    settle();
    deliverFrames(1);
    controller_->updateMovieOutputViewOptions(false, 0, std::nullopt);
    deliverFrames(2);
    controller_->stopRecording();
    settle();
    EXPECT_EQ(script_.openedSizes, (std::vector<MovieSize>{{240, 320}}));
    EXPECT_EQ(script_.appended.size(), 3u);
}

} // namespace
} // namespace tarnel
