#include "app/buttons/usb_button_helper.h"

#include "app/core/localization.h"
#include "app/core/thread_checks.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

bool isExecutableFile(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat info {
    };
    return ::stat(file.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(file.constData(), X_OK) == 0;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
void prepareChild(pid_t parent)
{
    // Held until the tool has installed its handlers (it unblocks them then), so that even a stop
    // right after the launch ends in the tool's clean shutdown rather than the default action.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    // SIGTERM when the application dies, however it dies.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The application may have died before the line above: the child then belongs to another
    // process already, and nothing would ever send the signal.
    if (::getppid() != parent)
        ::_exit(EXIT_FAILURE);
}

} // namespace

QStringList buttonHelperArguments(const QString &vid, const QString &pid,
                                  const std::optional<QString> &location, bool photo, bool debug)
{
    QStringList arguments{QStringLiteral("--vid"),     vid,
                          QStringLiteral("--pid"),     pid,
                          QStringLiteral("--poll-ms"), QStringLiteral("50"),
                          QStringLiteral("--photo"),   photo ? QStringLiteral("1") : QStringLiteral("0")};
    if (location && !location->isEmpty())
        arguments << QStringLiteral("--location") << *location;
    if (debug)
        arguments << QStringLiteral("--debug");
    return arguments;
}

USBButtonHelper::USBButtonHelper(QObject *parent)
    : USBButtonHelper([] { return locateButtonHelper(); }, parent)
{
}

USBButtonHelper::USBButtonHelper(Locator locate, QObject *parent)
    : QObject(parent), locate_(std::move(locate))
{
}

USBButtonHelper::~USBButtonHelper()
{
    stop();
    // Children still stopping no longer report to this client; each deletes itself on exit.
    for (QProcess *child : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        disconnect(child, nullptr, this, nullptr);
        child->setParent(nullptr);
        if (child->state() == QProcess::NotRunning)
            delete child;
    }
}

void USBButtonHelper::start(const QString &vid, const QString &pid, const std::optional<QString> &location,
                            bool photo, bool debug)
{
    TARNEL_ASSERT_THREAD(QThread::currentThread() == thread());
    stop();
    const HelperLocation helper = locate_();
    if (!helper.trusted || !isExecutableFile(helper.path)) {
        report(localized(QStringLiteral("USB 按键 helper 未找到或不可执行："),
                         QStringLiteral("USB button helper not found or not executable: ")) +
               helper.path);
        return;
    }

    const Generation generation = ++generation_;
    auto *child = new QProcess(this);
    child->setProgram(helper.path);
    child->setArguments(buttonHelperArguments(vid, pid, location, photo, debug));
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->setStandardInputFile(QProcess::nullDevice());
    const pid_t parent = ::getpid();
    child->setChildProcessModifier([parent] { prepareChild(parent); });
    connect(child, &QProcess::readyReadStandardOutput, this, [this, child, generation] {
        if (generation == generation_)
            consume(child->readAllStandardOutput());
    });
    connect(child, &QProcess::started, this, [this, child] { childStarted(child); });
    connect(child, &QProcess::errorOccurred, this, [this, child](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            childFailedToStart(child);
    });
    connect(child, &QProcess::finished, this,
            [this, generation](int exitCode) { childFinished(exitCode, generation); });

    // Held before the launch: a launch that fails at once reports from inside start().
    process_ = child;
    child->start();
}

void USBButtonHelper::stop()
{
    TARNEL_ASSERT_THREAD(QThread::currentThread() == thread());
    if (QProcess *child = process_.data()) {
        // Stop reading first: lines the child writes while it stops are not delivered.
        disconnect(child, &QProcess::readyReadStandardOutput, this, nullptr);
        retire(child);
    }
    process_.clear();
    lineBuffer_.clear();
}

void USBButtonHelper::childStarted(QProcess *child)
{
    // A child stopped before its exec finished was never the listener.
    if (child != process_)
        return;
    report(localized(QStringLiteral("USB 实体按键监听已启动。"),
                     QStringLiteral("USB physical button listener started.")));
}

void USBButtonHelper::childFailedToStart(QProcess *child)
{
    if (child != process_)
        return; // stopped already; retire() disposes of it
    process_.clear();
    disconnect(child, nullptr, this, nullptr);
    child->deleteLater();
    report(localized(QStringLiteral("USB 按键 helper 启动失败："),
                     QStringLiteral("Could not start USB button helper: ")) +
           child->errorString());
}

void USBButtonHelper::retire(QProcess *child)
{
    if (child->state() == QProcess::NotRunning) {
        child->deleteLater();
        return;
    }
    QObject::connect(child, &QProcess::finished, child, &QObject::deleteLater);
    // A child stopped while still starting may yet fail to: then it never finishes.
    QObject::connect(child, &QProcess::errorOccurred, child, [child](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            child->deleteLater();
    });
    child->terminate();
    // Until Qt has noticed the exit the child is an unreaped zombie, so its id still names it.
    QTimer::singleShot(interruptDelayMs, child, [child] {
        if (child->state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(child->processId()), SIGINT);
    });
    // A child that ignores both requests, or hangs in the kernel, must not outlive its retries.
    QTimer::singleShot(killDelayMs, child, [child] {
        if (child->state() != QProcess::NotRunning)
            child->kill();
    });
}

void USBButtonHelper::consume(QByteArrayView bytes)
{
    for (const HelperLine &line : lineBuffer_.consume(bytes))
        post(line, generation_);
}

void USBButtonHelper::post(const HelperLine &line, Generation generation)
{
    // Queued on this object: dropped if the client is gone before it runs, or if a newer child
    // was started meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, line, generation] {
            if (generation != generation_)
                return;
            const auto &callback = line.kind == HelperLine::Kind::Event ? onEvent : onStatus;
            if (callback)
                callback(line.text);
        },
        Qt::QueuedConnection);
}

void USBButtonHelper::childFinished(int exitCode, Generation generation)
{
    // The exit status, or the signal number for a child that a signal ended.
    post(HelperLine{HelperLine::Kind::Status,
                    localized(QStringLiteral("USB 按键 helper 已退出，代码："),
                              QStringLiteral("USB button helper exited with code: ")) +
                        QString::number(exitCode)},
         generation);
}

void USBButtonHelper::report(const QString &text)
{
    if (onStatus)
        onStatus(text);
}

} // namespace tarnel
