// The recorder alone, without a camera or a window: frames are offered as the controller's
// frame queue offers them, to a scripted writer that can be held inside an append or while
// the movie is being made.

#include "app/camera/recording/recorder.h"

#include "fake_movie_file_system.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <numeric>

#include <condition_variable>
#include <mutex>

namespace tarnel
{
namespace
{

using Outcome = RecordingResult::Outcome;

// A gate the recording queue waits at until the test opens it.
class Gate
{
  public:
    void close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void passThrough()
    {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        waiting_ = false;
    }
    void waitUntilSomeoneWaits()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    bool waiting_ = false;
};

class CountingWriter final : public MovieWriter
{
  public:
    CountingWriter(std::vector<std::int64_t> &appended, Gate &appendGate)
        : appended_(appended), appendGate_(appendGate)
    {
    }
    std::optional<MovieWriteError> append(const I420ImagePtr &, std::int64_t timestampNs) override
    {
        appendGate_.passThrough();
        appended_.push_back(timestampNs);
        return std::nullopt;
    }
    MovieFinishOutcome finish() override { return {std::nullopt, keptFragmented}; }
    bool keptFragmented = false;

  private:
    std::vector<std::int64_t> &appended_;
    Gate &appendGate_;
};

class RecorderTest : public ::testing::Test
{
  protected:
    RecorderTest()
        : recorder_(Recorder::Options{"recorder-test", std::make_shared<test::FakeMovieFileSystem>(),
                                      [this](const MovieWriterSettings &) -> MovieWriterOpenResult {
                                          openGate_.passThrough();
                                          auto writer =
                                              std::make_unique<CountingWriter>(appended_, appendGate_);
                                          writer->keptFragmented = keptFragmented_;
                                          return {std::move(writer), {}};
                                      }},
                    Recorder::Reports{[this](const QString &path) { started_.push_back(path); },
                                      [this](const RecordingResult &result) { ended_.push_back(result); }})
    {
    }

    // Offers one frame as the frame queue does; answers whether the recorder took it.
    bool offer()
    {
        if (!recorder_.acceptsFrame())
            return false;
        recorder_.append({picture_, nextTimestampNs_++, true});
        return true;
    }

    std::vector<std::int64_t> appended_; // recording queue; read after drain()
    std::vector<QString> started_;
    std::vector<RecordingResult> ended_;
    Gate openGate_;
    Gate appendGate_;
    I420ImagePtr picture_ = test::makeQuadrantPicture(64, 48);
    std::int64_t nextTimestampNs_ = 1;
    bool keptFragmented_ = false; // what the next writer's finish reports
    Recorder recorder_;           // last: its queue stops before the fields its jobs use are gone
};

TEST_F(RecorderTest, TakesFramesOnlyWhileRecording)
{
    EXPECT_FALSE(offer());
    recorder_.start("/tmp/recorder-test.mov");
    recorder_.drain();
    EXPECT_TRUE(recorder_.isRecording());
    EXPECT_TRUE(offer());
    recorder_.drain();
    recorder_.stop();
    EXPECT_FALSE(recorder_.isRecording()); // at once, before the queue finishes the movie
    EXPECT_FALSE(offer());
    recorder_.drain();
    EXPECT_EQ(started_, std::vector<QString>{"/tmp/recorder-test.mov"});
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].outcome, Outcome::Saved);
    EXPECT_EQ(appended_.size(), 1u);
}

TEST_F(RecorderTest, AMovieLeftFragmentedIsSavedAndSaysSo)
{
    keptFragmented_ = true;
    recorder_.start("/tmp/recorder-test.mov");
    recorder_.drain();
    ASSERT_TRUE(offer());
    recorder_.drain();
    recorder_.stop();
    recorder_.drain();
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].outcome, Outcome::Saved);
    EXPECT_TRUE(ended_[0].keptFragmented);
}

TEST_F(RecorderTest, AStuckEncoderHoldsItsCapacityAndTheRestAreLeftOut)
{
    recorder_.start("/tmp/recorder-test.mov");
    recorder_.drain();
    appendGate_.close();
    ASSERT_TRUE(offer());
    appendGate_.waitUntilSomeoneWaits(); // the first frame is inside the encoder
    for (int waiting = 1; waiting < Recorder::inputCapacity - 1; ++waiting)
        EXPECT_TRUE(offer()) << waiting;
    // Room for one more, unless a frame admitted earlier is still being decoded.
    EXPECT_TRUE(recorder_.acceptsFrame(0));
    EXPECT_FALSE(recorder_.acceptsFrame(1));
    EXPECT_TRUE(offer());
    EXPECT_FALSE(offer()); // one being written, the others waiting: full
    EXPECT_FALSE(offer());
    appendGate_.open();
    recorder_.drain();
    std::vector<std::int64_t> expected(Recorder::inputCapacity);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(appended_, expected);
    EXPECT_TRUE(offer()); // room again
    recorder_.stop();
    recorder_.drain();
}

TEST_F(RecorderTest, NoFrameIsAppendedOnceStopReturns)
{
    struct Case {
        const char *what;
        bool holdWhileMakingTheMovie; // else inside the second frame's append
        std::vector<std::int64_t> appended;
        Outcome outcome;
    } cases[] = {
        {"stop while the movie is being made", true, {}, Outcome::EndedEmpty},
        {"stop while a frame is being encoded", false, {1, 2}, Outcome::Saved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        appended_.clear();
        ended_.clear();
        nextTimestampNs_ = 1;
        recorder_.start("/tmp/recorder-test.mov");
        recorder_.drain();
        Gate &gate = c.holdWhileMakingTheMovie ? openGate_ : appendGate_;
        if (!c.holdWhileMakingTheMovie) {
            ASSERT_TRUE(offer());
            recorder_.drain();
        }
        gate.close();
        ASSERT_TRUE(offer());
        gate.waitUntilSomeoneWaits();
        ASSERT_TRUE(offer()); // queued behind the held one
        recorder_.stop();
        gate.open();
        recorder_.drain();
        EXPECT_EQ(appended_, c.appended);
        ASSERT_EQ(ended_.size(), 1u);
        EXPECT_EQ(ended_[0].outcome, c.outcome);
    }
}

} // namespace
} // namespace tarnel
