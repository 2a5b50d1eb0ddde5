#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C in a terminal) into an orderly
// quit, so that a recording is finished and the button helper stopped as when the window is
// closed. The handler only writes to a pipe; the UI thread reads it and quits the event loop.
// Handlers, unlike a blocked signal mask, are reset for child processes, so the button helper
// still stops on SIGTERM.

#include <QObject>

class QSocketNotifier;

namespace tarnel
{

class QuitSignals : public QObject
{
    Q_OBJECT
  public:
    // Installs the handlers; call first thing in main(). A signal that arrives before the
    // event loop runs is kept in the pipe and acted on once it does.
    static void install();

    // Watches the pipe on the UI thread; create once the application object exists.
    explicit QuitSignals(QObject *parent = nullptr);

  private:
    void readSignals();

    QSocketNotifier *notifier_ = nullptr;
};

} // namespace tarnel
