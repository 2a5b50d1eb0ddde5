#pragma once
// Saves snapshots without holding up the window: decoding a 4K frame, applying the view,
// encoding and writing run on a worker queue of the saver's own, one photo after the other in
// the order they were asked for. The answer comes back on the UI thread once the file exists
// under its final name (or has definitely not been written), and only while the saver lives.
//
// Threads: a PhotoSaver lives on the UI thread; save() is called there and its completion
// runs there. The worker touches only the job's own values and the shared file system seam.
// The destructor waits for photos already asked for, so none is lost when the window closes.

#include "app/camera/recording/movie_file.h"
#include "app/camera/serial_queue.h"
#include "app/window/snapshot/photo_file_writer.h"
#include "app/window/snapshot/snapshot_picture.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace tarnel
{

struct PhotoJob {
    SnapshotSources sources;
    MovieViewOptions view;
    QString path; // the final file name, in a folder that exists
    PhotoFormat format = PhotoFormat::Jpeg;
};

struct PhotoResult {
    enum class Outcome { Saved, NoFrame, Failed };
    Outcome outcome = Outcome::NoFrame;
    QString path;
    QSize size;            // of the saved picture
    PhotoWriteError error; // when Failed
};

// The whole job as the worker runs it: choose and render the picture, encode, write.
PhotoResult runPhotoJob(const PhotoJob &job, MovieFileSystem &files);

class PhotoSaver : public QObject
{
  public:
    using Completion = std::function<void(const PhotoResult &)>;

    // The real file system unless a test passes another.
    explicit PhotoSaver(std::shared_ptr<MovieFileSystem> files = nullptr, QObject *parent = nullptr);
    ~PhotoSaver() override;

    void save(PhotoJob job, Completion completion);

    // Blocks until every photo asked for so far is written; the completions are then queued on
    // the UI thread. For tests and shutdown.
    void waitUntilWritten();

  private:
    std::shared_ptr<MovieFileSystem> files_;
    SerialQueue worker_; // declared last: stopped before the fields its jobs borrow
};

} // namespace tarnel
