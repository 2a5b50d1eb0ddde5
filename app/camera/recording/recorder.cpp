#include "app/camera/recording/recorder.h"

#include "app/camera/recording/ffmpeg_movie_writer.h"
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

std::shared_ptr<MovieFileSystem> fileSystemOrReal(std::shared_ptr<MovieFileSystem> fileSystem)
{
    return fileSystem ? std::move(fileSystem) : std::shared_ptr<MovieFileSystem>(makePosixMovieFileSystem());
}

// The failure as reported: a writer that gives no words for it gets these.
MovieWriteError withDetail(MovieWriteError error, const char *whenSilent)
{
    if (error.detail.empty())
        error.detail = whenSilent;
    return error;
}

} // namespace

Recorder::Recorder(Options options, Reports reports)
    : reports_(std::move(reports)), fileSystem_(fileSystemOrReal(std::move(options.fileSystem))),
      writerFactory_(options.writerFactory ? std::move(options.writerFactory)
                                           : ffmpegMovieWriterFactory(fileSystem_)),
      queue_(options.queueName, SerialQueue::Priority::Background)
{
}

Recorder::~Recorder() = default;

bool Recorder::isRecording() const
{
    const Phase phase = phase_.load();
    return phase == Phase::Armed || phase == Phase::Writing;
}

void Recorder::start(const QString &path)
{
    queue_.post([this, path] { startOnQueue(path); });
}

void Recorder::stop()
{
    // From this moment no frame is appended: the queue checks the phase before it makes the
    // movie, before it renders a frame and again just before it appends one.
    for (Phase phase : {Phase::Armed, Phase::Writing}) {
        if (phase_.compare_exchange_strong(phase, Phase::Finishing))
            break;
    }
    queue_.post([this] { finishOnQueue(); });
}

void Recorder::updateViewOptions(bool horizontalMirror, int rotationDegrees, std::optional<double> zoomFactor)
{
    std::lock_guard lock(viewOptionsLock_);
    viewOptions_.horizontalMirror = horizontalMirror;
    viewOptions_.rotationDegrees = rotationDegrees;
    if (zoomFactor)
        viewOptions_.zoomFactor = (*zoomFactor >= 1.0) ? *zoomFactor : 1.0; // NaN compares false: 1.0
}

MovieViewOptions Recorder::viewOptions()
{
    std::lock_guard lock(viewOptionsLock_);
    return viewOptions_;
}

bool Recorder::acceptsFrame() const
{
    return isRecording() && inputFrames_.load() < inputCapacity;
}

void Recorder::append(RecordedFrame frame)
{
    inputFrames_.fetch_add(1);
    queue_.post([this, frame = std::move(frame)] {
        appendOnQueue(frame);
        inputFrames_.fetch_sub(1); // whatever happened to the frame, its place is free again
    });
}

void Recorder::drain()
{
    TARNEL_ASSERT_THREAD(!queue_.isCurrentThread());
    queue_.drain();
}

void Recorder::startOnQueue(const QString &path)
{
    TARNEL_ASSERT_THREAD(queue_.isCurrentThread());
    if (phase_.load() != Phase::Idle)
        return; // already recording or finishing: a second start changes nothing
    fileSystem_->remove(filePath(path));
    writer_.reset();
    framesAppended_ = 0;
    path_ = path;
    phase_.store(Phase::Armed);
    reports_.started(path);
}

// Answers whether frames can be appended now: the movie exists, or was made from this frame.
bool Recorder::setUpWriterIfNeeded(const RecordedFrame &frame)
{
    TARNEL_ASSERT_THREAD(queue_.isCurrentThread());
    if (writer_)
        return true;
    if (phase_.load() != Phase::Armed || !path_ || !frame.image)
        return false;
    MovieWriterSettings settings;
    settings.path = filePath(*path_);
    settings.container = movieContainerForPath(settings.path);
    settings.size =
        movieSizeForFrame(frame.image->width(), frame.image->height(), viewOptions().rotationDegrees);
    settings.nominalFrameRate = nominalCameraFrameRate;
    settings.averageBitRate = movieAverageBitRate(frame.image->width(), frame.image->height());
    settings.fullRangeColor = frame.fullRangeColor;
    MovieWriterOpenResult opened = writerFactory_(settings);
    if (!opened.writer) {
        // Back to Idle even when a stop came meanwhile: the failure is the report, the stop's
        // finish job then finds nothing to do.
        phase_.store(Phase::Idle);
        const QString path = *path_;
        path_.reset();
        reports_.ended(
            RecordingResult::failed(withDetail(std::move(opened.error), "startWriting failed"), path, false));
        return false;
    }
    writer_ = std::move(opened.writer);
    movieSize_ = settings.size;
    // A stop that came while the movie was being made keeps its Finishing phase.
    Phase armed = Phase::Armed;
    phase_.compare_exchange_strong(armed, Phase::Writing);
    return true;
}

void Recorder::appendOnQueue(const RecordedFrame &frame)
{
    TARNEL_ASSERT_THREAD(queue_.isCurrentThread());
    auto appending = [this] { return phase_.load() == Phase::Writing; };
    if (!isRecording() || !setUpWriterIfNeeded(frame) || !appending())
        return;
    const MovieViewOptions options = viewOptions();
    I420ImagePtr picture = frame.image;
    const MovieSize frameSize{picture->width() & ~1, picture->height() & ~1};
    // The untransformed frame goes to the encoder as decoded; anything else is rendered, and
    // so is a frame whose size no longer matches the movie (a camera switched mid-recording).
    if (!isUntransformed(options) || frameSize != movieSize_)
        picture = std::make_shared<I420Image>(transformForRecording(picture->view(), options, movieSize_));
    if (!appending())
        return;
    if (auto error = writer_->append(picture, frame.timestampNs)) {
        failWhileWriting(*error);
        return;
    }
    ++framesAppended_;
}

// A full disk or a vanished folder: the recording cannot go on. Everything written up to here
// stays playable; the window is told at once instead of when the user presses stop.
void Recorder::failWhileWriting(const MovieWriteError &error)
{
    TARNEL_ASSERT_THREAD(queue_.isCurrentThread());
    writer_->finish();
    writer_.reset();
    phase_.store(Phase::Idle);
    const QString path = path_.value_or(QString());
    path_.reset();
    reports_.ended(RecordingResult::failed(withDetail(error, "unknown error"), path, framesAppended_ > 0));
}

void Recorder::finishOnQueue()
{
    TARNEL_ASSERT_THREAD(queue_.isCurrentThread());
    if (phase_.load() == Phase::Idle)
        return; // nothing started, or it failed and was reported then
    // Armed or Writing here means the start job ran after stop() looked: finish it the same way.
    phase_.store(Phase::Finishing);
    const QString path = path_.value_or(QString());
    path_.reset();
    if (!writer_ || framesAppended_ == 0) {
        // No frame reached the movie: leave no file behind.
        if (writer_) {
            writer_.reset();
            fileSystem_->remove(filePath(path));
        }
        phase_.store(Phase::Idle);
        reports_.ended(RecordingResult::endedEmpty(path));
        return;
    }
    MovieFinishOutcome finished = writer_->finish();
    writer_.reset();
    phase_.store(Phase::Idle);
    if (finished.error)
        reports_.ended(
            RecordingResult::failed(withDetail(std::move(*finished.error), "unknown error"), path, true));
    else
        reports_.ended(RecordingResult::saved(path, finished.keptFragmented));
}

} // namespace tarnel
