// The saver answers on the UI thread, once the file exists, and never after it is gone.

#include "app/window/snapshot/photo_saver.h"
#include "platform/simulated/test_pattern.h"
#include "platform/sound/sound_effects.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

// Builds the one QCoreApplication on the first call and returns it after that, so the tests share
// it. argc and argv are static because Qt needs them to stay valid for as long as the application
// object exists.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "photo_saver_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

PhotoJob jobFor(const QString &path, PhotoFormat format)
{
    PhotoJob job;
    // Only the camera frame is set, a 1280 × 720 MJPEG pattern. With the view turned 90 degrees
    // the saved picture is 720 × 1280, the size the first test expects for a.jpg.
    job.sources.cameraFrame = encodeTestPattern(PixelFormat::MJPEG, 1280, 720, 1, 0);
    job.view = {true, 90, 2.0};
    job.path = path;
    job.format = format;
    return job;
}

TEST(PhotoSaver, AnswersOnTheUiThreadOnceTheFileExists)
{
    application();
    QTemporaryDir dir;
    PhotoSaver saver;
    std::vector<PhotoResult> answers;
    // Each answer checks its own thread and whether its file exists at the moment it is delivered,
    // not when save is called.
    for (auto [name, format] : {std::pair{"a.jpg", PhotoFormat::Jpeg}, {"b.png", PhotoFormat::Png}}) {
        saver.save(jobFor(dir.filePath(name), format), [&](const PhotoResult &result) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            EXPECT_TRUE(QFileInfo::exists(result.path));
            answers.push_back(result);
        });
    }
    PhotoJob nothing = jobFor(dir.filePath("c.jpg"), PhotoFormat::Jpeg);
    // With the sources emptied there is nothing to render. The answer must be NoFrame, and c.jpg
    // must never appear.
    nothing.sources = {};
    saver.save(nothing, [&](const PhotoResult &result) { answers.push_back(result); });

    // The writing is finished after this, but the answers are still queued, which the next
    // assertion relies on.
    saver.waitUntilWritten();
    EXPECT_TRUE(answers.empty()); // delivered through the UI thread's event loop only
    QCoreApplication::processEvents();
    // Answers come in the order the jobs were submitted: a.jpg, b.png, then the empty job.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].outcome, PhotoResult::Outcome::Saved);
    EXPECT_EQ(answers[0].size, QSize(720, 1280));
    EXPECT_EQ(answers[1].outcome, PhotoResult::Outcome::Saved);
    EXPECT_TRUE(answers[1].path.endsWith("b.png"));
    EXPECT_EQ(answers[2].outcome, PhotoResult::Outcome::NoFrame);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("c.jpg")));
}

TEST(PhotoSaver, FinishesThePhotoButSkipsTheAnswerWhenGone)
{
    application();
    QTemporaryDir dir;
    bool answered = false;
    {
        // The saver is destroyed at the end of this block while its job may still be in flight.
        PhotoSaver saver;
        saver.save(jobFor(dir.filePath("a.jpg"), PhotoFormat::Jpeg),
                   [&](const PhotoResult &) { answered = true; });
    }
    // Any answer still queued would run here, and none may arrive. The photo must still be on
    // disk.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("a.jpg")));
}

TEST(DesktopSound, ConfirmationWithoutASoundServerIsSilentAndReturns)
{
    // Test machines have no sound server or theme: the sound is skipped, nothing waits for it.
    auto sounds = makeDesktopSoundEffects();
    sounds->playConfirmation();
    // A second call shows that repeated confirmations also return at once.
    sounds->playConfirmation();
    sounds.reset();
    SUCCEED();
}

} // namespace
} // namespace tarnel
