// Recording inside the camera controller: start, stop, the view options and the per-frame job,
// all state changes on the recording queue.
//
// States: Idle (not active, not finishing, no writer) -> Armed (active, no writer; the start
// job ran) -> Writing (active, writer made from the first frame) -> Finishing (the writer is
// being completed) -> Idle. A writer that cannot be made, or fails while writing, ends in
// Failed (not active, no writer), reported to the window as recording inactive.

#include "app/camera/camera_controller.h"

#include "app/camera/recording/ffmpeg_movie_writer.h"
#include "app/camera/recording/movie_view_transform.h"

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
    return recordingActive_.load();
}

bool CameraController::isStopRecordingRequested()
{
    std::lock_guard lock(recordingControlLock_);
    return stopRecordingRequested_;
}

void CameraController::setStopRecordingRequested(bool requested)
{
    std::lock_guard lock(recordingControlLock_);
    stopRecordingRequested_ = requested;
}

void CameraController::startRecording(const QString &path)
{
    setStopRecordingRequested(false);
    recordingQueue_.post([weak = weak_from_this(), path] {
        if (auto self = weak.lock())
            self->recording_->start(*self, path);
    });
}

void CameraController::stopRecording()
{
    setStopRecordingRequested(true); // from this moment no frame is appended
    recordingQueue_.post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->recording_->finish(*self);
    });
}

void CameraController::updateMovieOutputViewOptions(bool horizontalMirror, int rotationDegrees,
                                                    std::optional<double> zoomFactor)
{
    std::lock_guard lock(movieViewOptionsLock_);
    movieHorizontalMirror_ = horizontalMirror;
    movieRotationDegrees_ = rotationDegrees;
    if (zoomFactor)
        movieZoomFactor_ = (*zoomFactor >= 1.0) ? *zoomFactor : 1.0; // NaN compares false: 1.0
}

void CameraController::recordFrame(const RecordedFrame &frame)
{
    recording_->append(*this, frame);
    std::lock_guard lock(recordingFramePendingLock_);
    recordingFramePending_ = false;
}

void CameraController::RecordingState::start(CameraController &c, const QString &path)
{
    c.setStopRecordingRequested(false);
    if (c.recordingActive_.load() || c.finishingRecording_.load())
        return; // already recording: a second start changes nothing
    fileSystem->remove(filePath(path));
    writer.reset();
    framesAppended = 0;
    recordingURL = path;
    c.recordingActive_.store(true);
    c.finishingRecording_.store(false);
    c.postStatus(QStringLiteral("录像已开始"), QStringLiteral("Recording started"));
    c.postRecordingState(true, path);
}

bool CameraController::RecordingState::setupWriterIfNeeded(CameraController &c, const RecordedFrame &frame)
{
    if (c.isStopRecordingRequested())
        return false;
    if (writer)
        return true;
    if (!recordingURL || !frame.image)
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
        c.recordingActive_.store(false);
        c.postRecordingState(false, recordingURL);
        return false;
    }
    writer = std::move(opened.writer);
    movieSize = settings.size;
    return true;
}

void CameraController::RecordingState::append(CameraController &c, const RecordedFrame &frame)
{
    if (!c.recordingActive_.load() || c.finishingRecording_.load() || c.isStopRecordingRequested())
        return;
    if (!setupWriterIfNeeded(c, frame))
        return;
    if (c.isStopRecordingRequested())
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
    if (c.isStopRecordingRequested())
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
    writer->finish();
    writer.reset();
    c.recordingActive_.store(false);
    QString detail =
        error.detail.empty() ? QStringLiteral("unknown error") : QString::fromStdString(error.detail);
    c.postStatus(QStringLiteral("录像失败："), QStringLiteral("Recording failed: "), detail);
    c.postRecordingState(false, recordingURL);
}

void CameraController::RecordingState::finish(CameraController &c)
{
    if (!c.recordingActive_.load() && !writer) {
        c.setStopRecordingRequested(false); // nothing started, or the start failed
        return;
    }
    c.recordingActive_.store(false);
    c.finishingRecording_.store(true);
    std::optional<QString> url = recordingURL;
    if (!writer || framesAppended == 0) {
        // No frame reached the movie: leave no file behind and say nothing.
        if (writer) {
            writer.reset();
            fileSystem->remove(filePath(*url));
        }
        c.finishingRecording_.store(false);
        c.setStopRecordingRequested(false);
        c.postRecordingState(false, url);
        return;
    }
    std::optional<MovieWriteError> error = writer->finish();
    writer.reset();
    recordingURL.reset();
    c.finishingRecording_.store(false);
    c.setStopRecordingRequested(false);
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
