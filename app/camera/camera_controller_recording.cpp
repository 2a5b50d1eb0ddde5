// Recording inside the camera controller: start, stop, the view options and the per-frame job.
//
// Phases: Idle -> Armed (the start job ran) -> Writing (the movie was made from the first
// frame) -> Finishing (a stop was asked for) -> Idle (the movie is complete, or there was none).
// A movie that cannot be made, or fails while writing, goes back to Idle at once and is
// reported to the window as recording inactive. Every change happens on the recording queue,
// except stopRecording(), which moves Armed or Writing to Finishing on the UI thread so that no
// frame is appended once it returns; the finish job then completes it on the queue.

#include "app/camera/camera_controller.h"

#include "app/camera/recording/ffmpeg_movie_writer.h"
#include "app/camera/recording/movie_view_transform.h"
#include "app/core/thread_checks.h"

#include <QFile>

namespace tarnel
{
namespace
{

// The rate the encoder plans its bit budget with; the frames' own time stamps set the timing.
constexpr double nominalCameraFrameRate = 30;

std::string filePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

// Recording queue only, except where a member says otherwise.
struct CameraController::RecordingState {
    MovieWriterFactory writerFactory;
    std::shared_ptr<MovieFileSystem> fileSystem;

    std::unique_ptr<MovieWriter> writer;
    std::optional<QString> recordingURL;
    MovieSize movieSize;
    std::int64_t framesAppended = 0;

    void start(CameraController &controller, const QString &path);
    void append(CameraController &controller, const RecordedFrame &frame);
    void finish(CameraController &controller);

  private:
    bool setupWriterIfNeeded(CameraController &controller, const RecordedFrame &frame);
    void failWhileWriting(CameraController &controller, const MovieWriteError &error);
};

void CameraController::RecordingStateDeleter::operator()(RecordingState *state) const
{
    delete state;
}

std::unique_ptr<CameraController::RecordingState, CameraController::RecordingStateDeleter>
CameraController::makeRecordingState(const Options &options)
{
    auto state = std::unique_ptr<RecordingState, RecordingStateDeleter>(new RecordingState);
    state->fileSystem = options.movieFileSystem
                            ? options.movieFileSystem
                            : std::shared_ptr<MovieFileSystem>(makePosixMovieFileSystem());
    state->writerFactory =
        options.movieWriterFactory ? options.movieWriterFactory : ffmpegMovieWriterFactory(state->fileSystem);
    return state;
}

bool CameraController::isRecording() const
{
    const RecordingPhase phase = recordingPhase_.load();
    return phase == RecordingPhase::Armed || phase == RecordingPhase::Writing;
}

void CameraController::startRecording(const QString &path)
{
    TARNEL_ASSERT_UI_THREAD();
    recordingQueue_.post([weak = weak_from_this(), path] {
        if (auto self = weak.lock())
            self->recording_->start(*self, path);
    });
}

void CameraController::stopRecording()
{
    TARNEL_ASSERT_UI_THREAD();
    // From this moment no frame is appended: the recorder checks the phase before it makes the
    // movie, before it renders a frame and again just before it appends one.
    for (RecordingPhase phase : {RecordingPhase::Armed, RecordingPhase::Writing}) {
        if (recordingPhase_.compare_exchange_strong(phase, RecordingPhase::Finishing))
            break;
    }
    recordingQueue_.post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->recording_->finish(*self);
    });
}

void CameraController::updateMovieOutputViewOptions(bool horizontalMirror, int rotationDegrees,
                                                    std::optional<double> zoomFactor)
{
    TARNEL_ASSERT_UI_THREAD();
    std::lock_guard lock(movieViewOptionsLock_);
    movieHorizontalMirror_ = horizontalMirror;
    movieRotationDegrees_ = rotationDegrees;
    if (zoomFactor)
        movieZoomFactor_ = (*zoomFactor >= 1.0) ? *zoomFactor : 1.0; // NaN compares false: 1.0
}

void CameraController::recordFrame(const RecordedFrame &frame)
{
    TARNEL_ASSERT_THREAD(recordingQueue_.isCurrentThread());
    recording_->append(*this, frame);
    recorderInputFrames_.fetch_sub(1);
}

void CameraController::RecordingState::start(CameraController &c, const QString &path)
{
    TARNEL_ASSERT_THREAD(c.recordingQueue_.isCurrentThread());
    if (c.recordingPhase_.load() != RecordingPhase::Idle)
        return; // already recording or finishing: a second start changes nothing
    fileSystem->remove(filePath(path));
    writer.reset();
    framesAppended = 0;
    recordingURL = path;
    c.recordingPhase_.store(RecordingPhase::Armed);
    c.postStatus(QStringLiteral("录像已开始"), QStringLiteral("Recording started"));
    c.postRecordingState(true, path);
}

// Answers whether frames can be appended now: the movie exists, or was made from this frame.
bool CameraController::RecordingState::setupWriterIfNeeded(CameraController &c, const RecordedFrame &frame)
{
    TARNEL_ASSERT_THREAD(c.recordingQueue_.isCurrentThread());
    if (writer)
        return true;
    if (c.recordingPhase_.load() != RecordingPhase::Armed || !recordingURL || !frame.image)
        return false;
    int rotation = 0;
    {
        std::lock_guard lock(c.movieViewOptionsLock_);
        rotation = c.movieRotationDegrees_;
    }
    MovieWriterSettings settings;
    settings.path = filePath(*recordingURL);
    settings.container = movieContainerForPath(settings.path);
    settings.size = movieSizeForFrame(frame.image->width(), frame.image->height(), rotation);
    settings.nominalFrameRate = nominalCameraFrameRate;
    settings.averageBitRate = movieAverageBitRate(frame.image->width(), frame.image->height());
    settings.fullRangeColor = frame.fullRangeColor;
    MovieWriterOpenResult opened = writerFactory(settings);
    if (!opened.writer) {
        if (opened.error.failure == MovieWriteFailure::EncoderUnavailable) {
            c.postStatus(QStringLiteral("当前摄像头不支持录像。"),
                         QStringLiteral("Video recording is not available for this camera."));
        } else {
            QString detail = opened.error.detail.empty() ? QStringLiteral("startWriting failed")
                                                         : QString::fromStdString(opened.error.detail);
            c.postStatus(QStringLiteral("录像失败："), QStringLiteral("Recording failed: "), detail);
        }
        // Back to Idle even when a stop came meanwhile: the failure is the report, the stop's
        // finish job then finds nothing to do.
        c.recordingPhase_.store(RecordingPhase::Idle);
        c.postRecordingState(false, recordingURL);
        return false;
    }
    writer = std::move(opened.writer);
    movieSize = settings.size;
    // A stop that came while the movie was being made keeps its Finishing phase.
    RecordingPhase armed = RecordingPhase::Armed;
    c.recordingPhase_.compare_exchange_strong(armed, RecordingPhase::Writing);
    return true;
}

void CameraController::RecordingState::append(CameraController &c, const RecordedFrame &frame)
{
    TARNEL_ASSERT_THREAD(c.recordingQueue_.isCurrentThread());
    auto appending = [&c] { return c.recordingPhase_.load() == RecordingPhase::Writing; };
    if (!c.isRecording() || !setupWriterIfNeeded(c, frame) || !appending())
        return;
    MovieViewOptions options;
    {
        std::lock_guard lock(c.movieViewOptionsLock_);
        options = {c.movieHorizontalMirror_, c.movieRotationDegrees_, c.movieZoomFactor_};
    }
    I420ImagePtr picture = frame.image;
    MovieSize frameSize{picture->width() & ~1, picture->height() & ~1};
    // The untransformed frame goes to the encoder as decoded; anything else is rendered, and
    // so is a frame whose size no longer matches the movie (a camera switched mid-recording).
    if (!isUntransformed(options) || frameSize != movieSize)
        picture = std::make_shared<I420Image>(transformForRecording(picture->view(), options, movieSize));
    if (!appending())
        return;
    if (auto error = writer->append(picture, frame.timestampNs)) {
        failWhileWriting(c, *error);
        return;
    }
    ++framesAppended;
}

// A full disk or a vanished folder: the recording cannot go on. Everything written up to here
// stays playable; the window is told at once instead of when the user presses stop.
void CameraController::RecordingState::failWhileWriting(CameraController &c, const MovieWriteError &error)
{
    TARNEL_ASSERT_THREAD(c.recordingQueue_.isCurrentThread());
    writer->finish();
    writer.reset();
    c.recordingPhase_.store(RecordingPhase::Idle);
    QString detail =
        error.detail.empty() ? QStringLiteral("unknown error") : QString::fromStdString(error.detail);
    c.postStatus(QStringLiteral("录像失败："), QStringLiteral("Recording failed: "), detail);
    c.postRecordingState(false, recordingURL);
}

void CameraController::RecordingState::finish(CameraController &c)
{
    TARNEL_ASSERT_THREAD(c.recordingQueue_.isCurrentThread());
    if (c.recordingPhase_.load() == RecordingPhase::Idle)
        return; // nothing started, or it failed and was reported then
    // Armed or Writing here means the start job ran after stopRecording() looked: finish it
    // the same way.
    c.recordingPhase_.store(RecordingPhase::Finishing);
    std::optional<QString> url = recordingURL;
    if (!writer || framesAppended == 0) {
        // No frame reached the movie: leave no file behind and say nothing.
        if (writer) {
            writer.reset();
            fileSystem->remove(filePath(*url));
        }
        c.recordingPhase_.store(RecordingPhase::Idle);
        c.postRecordingState(false, url);
        return;
    }
    std::optional<MovieWriteError> error = writer->finish();
    writer.reset();
    recordingURL.reset();
    c.recordingPhase_.store(RecordingPhase::Idle);
    if (!error && url) {
        c.postStatus(QStringLiteral("录像已保存"), QStringLiteral("Recording saved"));
    } else {
        QString detail = (!error || error->detail.empty()) ? QStringLiteral("unknown error")
                                                           : QString::fromStdString(error->detail);
        c.postStatus(QStringLiteral("录像失败："), QStringLiteral("Recording failed: "), detail);
    }
    c.postRecordingState(false, url);
}

} // namespace tarnel
