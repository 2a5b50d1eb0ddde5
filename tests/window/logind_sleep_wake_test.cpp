// The logind sleep seam on a private bus: a test-owned "org.freedesktop.login1" answers
// Inhibit with one end of a pipe and emits PrepareForSleep, as systemd-logind does.

#include "platform/power/logind_sleep_wake_monitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tarnel
{

// The part of logind's Manager the monitor uses.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
  public:
    // Only the read ends are kept here; each write end was closed in Inhibit once the reply held
    // its own copy.
    ~FakeLogind() override
    {
        for (int fd : readEnds)
            ::close(fd);
    }

    QStringList requests; // "what/mode" per Inhibit call
    QList<int> readEnds;  // one per inhibitor handed out

    // True once every holder of the inhibitor's write end has closed it.
    bool released(int index) const
    {
        // value() gives -1 for an index with no inhibitor, and poll ignores a negative descriptor,
        // so such an index reads as not released.
        pollfd p{readEnds.value(index, -1), POLLIN, 0};
        // A zero timeout makes this a check, not a wait; nothing is ever written to the pipe, so
        // no event means some holder still has the write end open.
        if (::poll(&p, 1, 0) <= 0)
            return false;
        char byte;
        // On a pipe, read returns 0 only at end of file, which comes once every write end is
        // closed; nothing is consumed then, so later calls keep answering true.
        return ::read(p.fd, &byte, 1) == 0;
    }

  public slots:
    // Exported as the Inhibit method because the test registers this object with ExportAllSlots;
    // the second and third arguments are not used.
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &, const QString &,
                                    const QString &mode)
    {
        // A call from the monitor is recorded as sleep/delay, the string the test compares
        // against.
        requests.append(what + QLatin1Char('/') + mode);
        int fds[2];
        // O_CLOEXEC keeps the pipe out of child processes; on failure an invalid descriptor goes
        // back and no read end is stored.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        // The read end stays here so released() can tell when the inhibitor is dropped; the local
        // write end is closed below, or the pipe would never reach end of file after the monitor
        // lets go.
        readEnds.append(fds[0]);
        QDBusUnixFileDescriptor handed(fds[1]); // a duplicate travels to the caller
        ::close(fds[1]);
        return handed;
    }
};

class LogindSleepWakeTest : public QObject
{
    Q_OBJECT
  private slots:
    // Each run gets its own dbus-daemon, so the test never touches the real session or system bus.
    void initTestCase()
    {
        // Without the daemon the whole test case is skipped, not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        // With --print-address the daemon writes its address as the first line of its output, and
        // --nofork keeps it as the child that QProcess can kill.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address")});
        QVERIFY(daemon.waitForStarted());
        // Waits until a whole line is buffered; each wait may take up to ten seconds, and a
        // timeout fails the setup.
        while (!daemon.canReadLine())
            QVERIFY(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());

        // A connection of its own, named "logind", owns the well-known name, so the monitor's
        // calls on the "app" connection really cross the bus.
        logindBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("logind")));
        QVERIFY(logindBus->isConnected());
        // Fails if the name is already owned on this daemon.
        QVERIFY(logindBus->registerService(QStringLiteral("org.freedesktop.login1")));
        // Published at logind's object path; the interface name comes from the class's
        // Q_CLASSINFO.
        QVERIFY(logindBus->registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                          QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        // The connection object is dropped before its name is disconnected, and both named
        // connections close before the daemon is killed.
        logindBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        daemon.kill();
        daemon.waitForFinished();
    }

    void holdsSleepUntilReleasedAndAgainAfterWake()
    {
        LogindSleepWakeMonitor monitor(QDBusConnection::connectToBus(address, QStringLiteral("app")));
        QVERIFY(monitor.isListening());
        // QTRY_VERIFY keeps the event loop running until the condition holds or times out, so the
        // inhibitor may be taken after the constructor returns.
        QTRY_VERIFY(monitor.holdsSleepDelay());
        QCOMPARE(logind.requests, QStringList{QStringLiteral("sleep/delay")});
        // Index 0 is the first inhibitor handed out.
        QVERIFY(!logind.released(0));

        QSignalSpy sleeps(&monitor, &SleepWakeMonitor::willSleep);
        QSignalSpy wakes(&monitor, &SleepWakeMonitor::didWake);
        emitPrepareForSleep(true);
        QTRY_COMPARE(sleeps.size(), 1);
        QVERIFY(!logind.released(0)); // still held while the application finishes up
        monitor.releaseSleepDelay();
        QVERIFY(!monitor.holdsSleepDelay());
        // Releasing closes the monitor's copy of the write end, the last one left, so the pipe
        // reports end of file.
        QVERIFY(logind.released(0));

        emitPrepareForSleep(true); // a repeated signal is not a second sleep
        emitPrepareForSleep(false);
        // The false signal gives exactly one didWake, and the repeated true left willSleep at one.
        QTRY_COMPARE(wakes.size(), 1);
        QCOMPARE(sleeps.size(), 1);
        // After waking, the monitor asks for a new inhibitor, which makes the second Inhibit
        // request.
        QTRY_VERIFY(monitor.holdsSleepDelay());
        QCOMPARE(logind.requests.size(), 2);
    }

    void withoutABusNothingHappens()
    {
        // A connection name that was never connected gives a disconnected connection, so the
        // monitor neither listens nor holds an inhibitor.
        LogindSleepWakeMonitor monitor(QDBusConnection(QStringLiteral("never-connected")));
        QVERIFY(!monitor.isListening());
        QVERIFY(!monitor.holdsSleepDelay());
        monitor.releaseSleepDelay(); // harmless
    }

  private:
    void emitPrepareForSleep(bool start)
    {
        // Sent from the connection that owns the logind name, with the path and interface logind
        // uses for PrepareForSleep.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        // The single boolean argument is true before sleep and false after wake.
        signal << start;
        QVERIFY(logindBus->send(signal));
    }

    QProcess daemon;
    QString address;
    FakeLogind logind;
    // Held by pointer because it can only be made once the daemon has printed its address.
    std::unique_ptr<QDBusConnection> logindBus;
};

} // namespace tarnel

// No widgets are needed, so a plain core application drives the test.
QTEST_GUILESS_MAIN(tarnel::LogindSleepWakeTest)
#include "logind_sleep_wake_test.moc"
