#pragma once
// Runs TarnelUSBButtons as a child process and turns what it writes into callbacks. Its standard
// output and error share one channel; the bytes are cut into lines (HelperLineCutter) and each
// line is delivered as its own queued call on the UI thread, in order: EVENT lines to onEvent,
// the rest to onStatus. The client reports its own life events through onStatus as localized
// text: tool missing, launch failed, listener started, and every exit of a child, including one
// it stopped itself.
//
// Launching never blocks: start() returns at once and the outcome (listener started, or could
// not start) is reported when the child has exec'd or failed to.
//
// At most one child runs. stop() stops reading at once, sends SIGTERM, SIGINT 0.5 s later and
// SIGKILL 2 s later while that same child still runs, so a stuck child never piles up across
// restarts; the stopped child's exit is still reported. Each child gets a generation number at
// start: lines, exits and errors of a child from an older generation are dropped, so the exit of
// a replaced child never reaches the window after its successor started. A child never outlives
// the application: it gets SIGTERM from the kernel when TarnelMac dies, even by SIGKILL.
// Destroying the client stops its child the same way; nothing is delivered afterwards.
//
// Thread: UI thread only (the thread that owns this object, which must also start every child:
// the kernel ties the parent-death signal to the thread that started the child).

#include "app/buttons/button_helper_client.h"
#include "app/buttons/helper_line_cutter.h"
#include "app/buttons/helper_location.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <functional>

namespace tarnel
{

class USBButtonHelper : public QObject, public ButtonHelperClient
{
    Q_OBJECT
  public:
    using Locator = std::function<HelperLocation()>;

    // The locator finds the tool; by default beside the application's executable.
    explicit USBButtonHelper(QObject *parent = nullptr);
    explicit USBButtonHelper(Locator locate, QObject *parent = nullptr);
    ~USBButtonHelper() override;

    void start(const QString &vid, const QString &pid, const std::optional<QString> &location, bool photo,
               bool debug) override;
    void stop() override;

    // Bytes the child wrote.
    void consume(QByteArrayView bytes);

    // The child launched since the last stop, starting, running or exited; null when there is
    // none or it failed to start.
    QProcess *process() const { return process_; }

    // After SIGTERM: the tool stops within about half a second, SIGINT is the second request,
    // SIGKILL the last word for a child that ignores both or hangs in the kernel.
    static constexpr int interruptDelayMs = 500;
    static constexpr int killDelayMs = 2000;

  private:
    using Generation = quint64;

    void report(const QString &text);
    void post(const HelperLine &line, Generation generation);
    void childStarted(QProcess *child);
    void childFailedToStart(QProcess *child);
    void childFinished(int exitCode, Generation generation);
    // Sends SIGTERM now, then SIGINT and SIGKILL after their delays while the child still runs;
    // the child object deletes itself once it has exited. Never waits.
    static void retire(QProcess *child);

    Locator locate_;
    QPointer<QProcess> process_;
    // The newest child's generation: what carries an older one comes from a replaced child.
    Generation generation_ = 0;
    HelperLineCutter lineBuffer_;
};

} // namespace tarnel
