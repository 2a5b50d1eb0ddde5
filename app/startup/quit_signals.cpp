/*
 * Uses a self-pipe for quit signals. install() creates a nonblocking, close-on-exec pipe once and
 * points SIGTERM, SIGINT and SIGHUP at a handler that writes the signal number as one byte. A
 * QuitSignals object watches the read end and quits the application loop. install() must run
 * before the object is built, or the object has no pipe to watch.
 */
#include "app/startup/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

int quitPipe[2] = {-1, -1};

void onQuitSignal(int signalNumber)
{
    // write may change errno; restoring it leaves the interrupted code's errno as it was.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // The write is nonblocking. If the pipe is full the byte is lost, but the pipe is already
    // readable, so the quit still happens.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void QuitSignals::install()
{
    // A second call returns early. If pipe2 fails, no handler is installed and the signals keep
    // their default action.
    if (quitPipe[0] >= 0 || ::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (quitPipe[0] < 0)
        return;
    notifier_ = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, this);
    // A signal that came before the loop ran left the pipe readable, so it is seen at once.
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
}

void QuitSignals::readSignals()
{
    char bytes[16];
    // Draining every byte stops the notifier from firing again, so several signals lead to a
    // single quit.
    while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

} // namespace tarnel
