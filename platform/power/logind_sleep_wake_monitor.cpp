/*
 * Subscribes to logind's PrepareForSleep signal and turns it into one willSleep per suspend and
 * one didWake per resume. Meanwhile it holds a delay inhibitor, requested asynchronously through
 * Inhibit at construction and again after each wake, and released by dropping its descriptor.
 * sleeping_ keeps a late reply from holding back a suspend already under way, and requestPending_
 * keeps a second request from starting while one is out.
 */
#include "platform/power/logind_sleep_wake_monitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace tarnel
{
namespace
{

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

LogindSleepWakeMonitor::LogindSleepWakeMonitor(const QDBusConnection &bus, QObject *parent)
    : SleepWakeMonitor(parent), bus_(bus)
{
    if (!bus_.isConnected())
        return;
    // With no subscription no inhibitor is requested either, so a monitor that is not listening
    // never holds back a suspend.
    listening_ = bus_.connect(logindService, logindPath, logindManager, QStringLiteral("PrepareForSleep"),
                              this, SLOT(prepareForSleep(bool)));
    if (listening_)
        takeSleepDelay();
}

LogindSleepWakeMonitor::~LogindSleepWakeMonitor()
{
    if (listening_)
        bus_.disconnect(logindService, logindPath, logindManager, QStringLiteral("PrepareForSleep"), this,
                        SLOT(prepareForSleep(bool)));
    // The inhibitor's descriptor closes with inhibitor_.
}

void LogindSleepWakeMonitor::takeSleepDelay()
{
    // Keeps at most one inhibitor held or requested at a time.
    if (inhibitor_.isValid() || requestPending_)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, logindPath, logindManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("TARNEL")
         << QStringLiteral("Stop and finish a running recording before the computer sleeps")
         << QStringLiteral("delay");
    requestPending_ = true;
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    QPointer<LogindSleepWakeMonitor> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, watcher] {
        watcher->deleteLater();
        if (!self)
            return;
        self->requestPending_ = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        // Refused (no logind, no permission): the application works, it just cannot delay sleep.
        if (reply.isError())
            return;
        // A suspend that began while the request was on its way must not be held back.
        if (!self->sleeping_)
            self->inhibitor_ = reply.value();
    });
}

void LogindSleepWakeMonitor::releaseSleepDelay()
{
    inhibitor_ = QDBusUnixFileDescriptor();
}

void LogindSleepWakeMonitor::prepareForSleep(bool start)
{
    if (start) {
        // Repeated signals with the same argument are dropped, so willSleep and didWake strictly
        // alternate.
        if (sleeping_)
            return;
        sleeping_ = true;
        emit willSleep();
    } else {
        if (!sleeping_)
            return;
        sleeping_ = false;
        // Retaken before didWake is emitted, so the next suspend is held back again.
        takeSleepDelay();
        emit didWake();
    }
}

} // namespace tarnel
