#pragma once
// The recorder: turns the frames it is offered into one movie file at a time. It owns the
// recording queue (a lower scheduling priority, so the live picture outranks the encoder),
// the phase of the recording, its bounded input, the view burned into the movie and the
// movie writer. The camera controller offers it frames and forwards start and stop; the
// recorder reports the start and the typed end of each recording through its Reports.
//
// Phases: Idle -> Armed (the start job ran) -> Writing (the movie was made from the first
// frame) -> Finishing (a stop was asked for) -> Idle (the movie is complete, or there was
// none). A movie that cannot be made, or fails while writing, goes back to Idle at once and
// is reported then. Every change happens on the recording queue, except stop(), which moves
// Armed or Writing to Finishing on the calling thread so that no frame is appended once it
// returns.
//
// Threads: start(), stop(), updateViewOptions() and drain() come from the UI thread;
// acceptsFrame() from the one thread that admits frames (the controller's frame queue), and
// append() for the frames it admitted, in their order, one call at a time (from the decode
// stage's lanes); isRecording() from any. The reports are called on the recording queue and must
// only hand the news on. Jobs run on the recorder's own queue, which is declared last and so
// stops before any field they touch is gone.

#include "app/camera/recording/i420_image.h"
#include "app/camera/recording/i420_image_pool.h"
#include "app/camera/recording/movie_file.h"
#include "app/camera/recording/movie_view_transform.h"
#include "app/camera/recording/movie_writer.h"
#include "app/camera/recording/recording_result.h"
#include "app/camera/serial_queue.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tarnel
{

class Recorder
{
  public:
    struct Options {
        std::string queueName = "recording";
        // The real file system and the FFmpeg writer when none is given.
        std::shared_ptr<MovieFileSystem> fileSystem;
        MovieWriterFactory writerFactory;
    };
    // Called on the recording queue.
    struct Reports {
        std::function<void(const QString &path)> started;
        std::function<void(const RecordingResult &result)> ended;
    };

    Recorder(Options options, Reports reports);
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // True while a recording is armed or writing (not once a stop was asked for).
    bool isRecording() const;
    // Records into the movie file at `path` from the next frame on (mp4 or mov by extension).
    // Ignored while a recording is under way.
    void start(const QString &path);
    // Ends the recording; no frame is appended after this returns.
    void stop();
    // The view burned into recorded frames: mirror, rotation in degrees (0, 90, 180, 270),
    // zoom (at least 1.0; none keeps the current zoom).
    void updateViewOptions(bool horizontalMirror, int rotationDegrees, std::optional<double> zoomFactor);

    // Whether a frame offered now would be taken: a recording is armed or writing and the
    // input has room beside `onTheWay` frames admitted earlier and still being decoded. Asked
    // before the frame is decoded, so frames left out cost nothing.
    bool acceptsFrame(int onTheWay = 0) const;
    // Queues a frame the recorder accepted. The admitting thread counts the frames still on
    // their way, so the input cannot pass its capacity between acceptsFrame() and this.
    void append(RecordedFrame frame);

    // Blocks until the jobs queued so far have run. Never on the recording queue itself.
    void drain();
    bool isCurrentThread() const { return queue_.isCurrentThread(); }

    // Frames admitted and not yet written: still being decoded (two at most, one per decode
    // lane), queued on or being written by the recorder. The rest absorb the encoder's slow
    // frames (key frames, fragment flushes; at 3840 x 2160 a key frame costs two to three
    // ordinary ones); beyond that frames are left out of the recording rather than queued, so
    // the backlog never grows. Measured at 3840 x 2160: with 3, one frame in 20 to 6 was left
    // out on bursts while half a core stood idle; 5 keeps them (about 62 MB of pictures).
    static constexpr int inputCapacity = 5;

  private:
    enum class Phase : std::uint8_t { Idle, Armed, Writing, Finishing };

    // Recording queue.
    void startOnQueue(const QString &path);
    void appendOnQueue(const RecordedFrame &frame);
    void finishOnQueue();
    bool setUpWriterIfNeeded(const RecordedFrame &frame);
    void failWhileWriting(const MovieWriteError &error);
    MovieViewOptions viewOptions();

    const Reports reports_;
    const std::shared_ptr<MovieFileSystem> fileSystem_;
    const MovieWriterFactory writerFactory_;

    // Changed on the recording queue, and by stop() (see the header comment). Read without a
    // lock by the frame path: a stale read means one frame more or less handed over, which
    // the recording queue checks again.
    std::atomic<Phase> phase_{Phase::Idle};
    std::atomic<int> inputFrames_{0};

    std::mutex viewOptionsLock_;
    MovieViewOptions viewOptions_; // guarded by viewOptionsLock_

    // Recording queue only.
    std::unique_ptr<MovieWriter> writer_;
    std::optional<QString> path_;
    MovieSize movieSize_;
    std::int64_t framesAppended_ = 0;
    // Transformed frames: the movie's pictures, and the zoom's scale pass, reused between frames.
    const std::shared_ptr<I420ImagePool> viewPictures_ = I420ImagePool::create(3);
    I420Image viewScratch_;

    SerialQueue queue_; // declared last: stopped first
};

} // namespace tarnel
