/*
 * Runs photo jobs off the UI thread. runPhotoJob renders and saves one job. PhotoSaver queues jobs
 * on its serial worker and sends each result back to its own thread through a queued call.
 */
#include "app/window/snapshot/photo_saver.h"

#include "app/core/thread_checks.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace tarnel
{

PhotoResult runPhotoJob(const PhotoJob &job, MovieFileSystem &files)
{
    PhotoResult result;
    result.path = job.path;
    const SnapshotPicture picture = renderSnapshot(job.sources, job.view);
    // No picture means NoFrame with an empty size; otherwise the size is set before saving, so a
    // Failed result still carries it.
    if (picture.isNull()) {
        result.outcome = PhotoResult::Outcome::NoFrame;
        return result;
    }
    result.size = QSize(picture.width(), picture.height());
    const std::optional<PhotoWriteError> error =
        savePhoto(picture, job.format, QFile::encodeName(job.path).toStdString(), files);
    result.outcome = error ? PhotoResult::Outcome::Failed : PhotoResult::Outcome::Saved;
    if (error)
        result.error = *error;
    return result;
}

PhotoSaver::PhotoSaver(std::shared_ptr<MovieFileSystem> files, QObject *parent)
    : QObject(parent),
      files_(files ? std::move(files) : std::shared_ptr<MovieFileSystem>(makePosixMovieFileSystem())),
      worker_("org.tarnel.TarnelMac.photos")
{
}

PhotoSaver::~PhotoSaver()
{
    worker_.drain();
}

void PhotoSaver::save(PhotoJob job, Completion completion)
{
    TARNEL_ASSERT_THREAD(QThread::currentThread() == thread());
    // The destructor drains the worker, so the saver outlives every running job and may be the
    // context of the queued answer; Qt drops the answer if the saver is gone by delivery.
    worker_.post([context = this, guard = QPointer<PhotoSaver>(this), files = files_, job = std::move(job),
                  completion = std::move(completion)]() mutable {
        PhotoResult result = runPhotoJob(job, *files);
        QMetaObject::invokeMethod(
            context,
            [guard = std::move(guard), completion = std::move(completion), result = std::move(result)] {
                // The guard is checked again at delivery, and an empty completion is skipped.
                if (guard && completion)
                    completion(result);
            },
            Qt::QueuedConnection);
    });
}

void PhotoSaver::waitUntilWritten()
{
    // Blocks until the worker is idle; the completions are then only posted, not yet delivered.
    worker_.drain();
}

} // namespace tarnel
