#pragma once
// Runs TarnelUSBButtons as a child process and turns what it writes into callbacks. Its standard
// output and error share one channel; the bytes are cut into lines (HelperLineCutter) and each
// line is delivered as its own queued call on the UI thread, in order: EVENT lines to onEvent,
// the rest to onStatus. The client reports its own life events through onStatus as localized
// text: tool missing, launch failed, listener started, and every exit of a child, including one
// it stopped itself.
//
// At most one child runs. stop() stops reading at once, sends SIGTERM, and SIGINT 0.5 s later
// if that same child still runs; the stopped child's exit is still reported. A child never
// outlives the application: it gets SIGTERM from the kernel when TarnelMac dies, even by
// SIGKILL. Destroying the client stops its child the same way; nothing is delivered afterwards.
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

    // The child launched since the last stop, running or exited; null when there is none.
    QProcess *process() const { return process_; }

  private:
    void report(const QString &text);
    void post(const HelperLine &line);
    void childFinished(int exitCode);
    // Sends SIGTERM now and SIGINT 0.5 s later while the child still runs; the child object
    // deletes itself once it has exited.
    static void retire(QProcess *child);

    Locator locate_;
    QPointer<QProcess> process_;
    HelperLineCutter lineBuffer_;
};

} // namespace tarnel
