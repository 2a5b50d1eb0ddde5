// The button helper client against a real child: the scripted fake helper of this folder.

#include "app/buttons/usb_button_helper.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include "tests/core/l10n/qstring_print.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include <gtest/gtest.h>
#include <memory>

namespace tarnel
{
namespace
{

// Runs the real USBButtonHelper against a fake helper child. The child acts out the script in
// TARNEL_FAKE_HELPER_SCRIPT and appends the name of each stop signal it receives to the marker
// file.
class USBButtonHelperTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "tarnel_buttons_client_tests";
        static char *argv[] = {name, nullptr};
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        static QCoreApplication app(argc, argv);
        // English is fixed, so the client's own reports match the literal strings below.
        openSettings()->setValue(QLatin1String(languageDefaultsKey), QStringLiteral("en"));
    }

    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        // Each test gets its own marker file inside its scratch folder, so signals from an earlier
        // test's child cannot show up.
        qputenv("TARNEL_FAKE_HELPER_MARKER", marker().toUtf8());
        client = makeClient(QStringLiteral(TARNEL_FAKE_HELPER_PATH));
    }
    // Clears the script so a later test cannot run a stale one.
    void TearDown() override { qunsetenv("TARNEL_FAKE_HELPER_SCRIPT"); }

    // The locator lambda always returns the given tool and trust flag, skipping the real lookup.
    // Events and statuses go into one list, with prefixes, in the order delivered.
    std::unique_ptr<USBButtonHelper> makeClient(const QString &tool, bool trusted = true)
    {
        auto made = std::make_unique<USBButtonHelper>([tool, trusted] {
            return HelperLocation{tool, trusted};
        });
        made->onEvent = [this](const QString &name) { calls << QStringLiteral("event:") + name; };
        made->onStatus = [this](const QString &text) { calls << QStringLiteral("status:") + text; };
        return made;
    }
    void start(const char *script)
    {
        // Set before starting, so the child gets the script through the environment it is launched
        // with.
        qputenv("TARNEL_FAKE_HELPER_SCRIPT", script);
        client->start(QStringLiteral("0x1B3F"), QStringLiteral("0x2002"), QStringLiteral("0x14100000"), true,
                      false);
    }
    bool waitForExitReport(int timeoutMs = 10000)
    {
        // qWaitFor keeps processing events while it waits, which is what lets the process's output
        // and exit signals be delivered.
        return QTest::qWaitFor([this] { return exitReports() > 0; }, timeoutMs);
    }
    qsizetype exitReports() const
    {
        return std::count_if(calls.begin(), calls.end(), [](const QString &call) {
            return call.startsWith(QLatin1String("status:USB button helper exited with code: "));
        });
    }
    QString marker() const { return scratch.filePath(QStringLiteral("signals")); }
    QByteArray signalsReceived() const
    {
        QFile file(marker());
        // Empty when the child never recorded a signal and so never created the file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir scratch;
    QStringList calls;
    std::unique_ptr<USBButtonHelper> client;
};

TEST_F(USBButtonHelperTest, CutsAndRoutesWhatTheChildWrites)
{
    // In this script, "EVE", a 100 ms pause, then "NT ZOOM_IN" is one line split across reads. The
    // stderr line arrives as a plain status, and the invalid UTF-8 line is dropped. The final text
    // has no line feed, so it never appears before the exit report with code 3.
    start("out STATUS USB device opened. Polling physical Zoom+/Zoom- UVC control.\\n\n"
          "out EVE\n"
          "sleep 100\n"
          "out NT ZOOM_IN\\n\n"
          "out EVENT PHOTO\\r\\n\n"
          "out \\n   \\n\\t\\r\\n\n"
          "out STATUS bad \\xff\\xfe bytes\\n\n"
          "err Usage: TarnelUSBButtons [--vid 0x1b3f]\\n\n"
          "out EVENT \\n\n"
          "out EVENT  PHOTO\\nEVENT ZOOM_OUT\\nSTATUS three in one read\\n\n"
          "out STATUS no line feed at the end\n"
          "exit 3");
    ASSERT_TRUE(waitForExitReport());
    EXPECT_EQ(calls, QStringList({
                         "status:USB physical button listener started.",
                         "status:STATUS USB device opened. Polling physical Zoom+/Zoom- UVC control.",
                         "event:ZOOM_IN",
                         "event:PHOTO",
                         "status:Usage: TarnelUSBButtons [--vid 0x1b3f]",
                         "status:EVENT",
                         "event: PHOTO",
                         "event:ZOOM_OUT",
                         "status:STATUS three in one read",
                         "status:USB button helper exited with code: 3",
                     }));
}

TEST_F(USBButtonHelperTest, PassesTheArgumentsUnchangedInTheirOrder)
{
    start("args\nexit 0");
    ASSERT_TRUE(waitForExitReport());
    ASSERT_GE(calls.size(), 2);
    // Index 1, because calls[0] is the client's own listener-started report. The args script
    // echoes the arguments separated by "|".
    EXPECT_EQ(calls[1],
              "status:STATUS ARGS|--vid|0x1B3F|--pid|0x2002|--poll-ms|50|--photo|1|--location|0x14100000");

    const struct {
        std::optional<QString> location;
        bool photo;
        bool debug;
        QStringList expected;
    } cases[] = {
        {QString(), true, false, {"--vid", "6975", "--pid", "0x2002", "--poll-ms", "50", "--photo", "1"}},
        {std::nullopt,
         false,
         true,
         {"--vid", "6975", "--pid", "0x2002", "--poll-ms", "50", "--photo", "0", "--debug"}},
        {"0x14100000",
         true,
         true,
         {"--vid", "6975", "--pid", "0x2002", "--poll-ms", "50", "--photo", "1", "--location", "0x14100000",
          "--debug"}},
    };
    // An empty location is left out, just like nullopt. The VID passes through unchanged ("6975"
    // is not reformatted), --poll-ms is always 50, and --debug comes last.
    for (const auto &c : cases)
        EXPECT_EQ(buttonHelperArguments(QStringLiteral("6975"), QStringLiteral("0x2002"), c.location, c.photo,
                                        c.debug),
                  c.expected);
}

// A missing tool is known before launching; a failed exec only once the child reports it, since
// launching never waits.
TEST_F(USBButtonHelperTest, ReportsAMissingOrUnusableTool)
{
    // Executable by its owner but not a real program, so the launch goes ahead and the failure
    // shows up only afterwards.
    QFile plain(scratch.filePath(QStringLiteral("TarnelUSBButtons")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a program");
    plain.close();
    QFile::setPermissions(plain.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString notExecutable = scratch.filePath(QStringLiteral("data"));
    // Created with no execute bit, so it is rejected before any launch.
    QFile(notExecutable).open(QIODevice::WriteOnly);

    const struct {
        QString tool;
        bool trusted;
        bool beforeStartReturns;
        QString report;
    } cases[] = {
        {"./TarnelUSBButtons", false, true,
         "status:USB button helper not found or not executable: ./TarnelUSBButtons"},
        {notExecutable, true, true, "status:USB button helper not found or not executable: " + notExecutable},
        {scratch.path(), true, true,
         "status:USB button helper not found or not executable: " + scratch.path()},
        {plain.fileName(), true, false, "status:Could not start USB button helper: "},
    };
    // The untrusted path, the file without exec permission and the folder are reported before
    // start returns. The plain file is reported asynchronously as "Could not start". In every case
    // no process is left.
    for (const auto &c : cases) {
        calls.clear();
        client = makeClient(c.tool, c.trusted);
        client->start(QStringLiteral("0x1b3f"), QStringLiteral("0x2002"), std::nullopt, true, false);
        if (c.beforeStartReturns)
            ASSERT_EQ(calls.size(), 1) << c.tool.toStdString();
        else
            ASSERT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, 10000)) << c.tool.toStdString();
        EXPECT_TRUE(calls[0].startsWith(c.report)) << calls[0].toStdString();
        EXPECT_EQ(client->process(), nullptr);
    }
    // Gives any late exit report time to arrive before checking that none came.
    QTest::qWait(100);
    EXPECT_EQ(calls.size(), 1); // no exit report for a child that never ran
}

TEST_F(USBButtonHelperTest, StopRightAfterStartGivesOneCleanExitReport)
{
    // The script writes one status and then waits.
    start("out STATUS up\\n\nwait");
    client->stop(); // before the child has exec'd: it never counts as the listener
    ASSERT_TRUE(waitForExitReport());
    QTest::qWait(700); // past the follow-up SIGINT
    // Removing the listener report makes the comparison independent of whether that report came
    // through.
    calls.removeAll(QStringLiteral("status:USB physical button listener started."));
    EXPECT_EQ(calls, QStringList({"status:USB button helper exited with code: 0"}));
    // Only TERM was delivered: once the child has exited, no SIGINT follows.
    EXPECT_EQ(signalsReceived(), "TERM\n");
}

TEST_F(USBButtonHelperTest, InterruptsAChildThatOutlastsTheTerminateRequest)
{
    // The script writes one status and then waits.
    start("out STATUS up\\n\nwait INT");
    ASSERT_TRUE(QTest::qWaitFor([this] { return calls.contains("status:STATUS up"); }, 10000));
    QElapsedTimer clock;
    clock.start();
    client->stop();
    ASSERT_TRUE(waitForExitReport());
    // The SIGINT comes only after interruptDelayMs; the 50 ms slack allows for timer precision.
    EXPECT_GE(clock.elapsed(), USBButtonHelper::interruptDelayMs - 50);
    EXPECT_EQ(signalsReceived(), "TERM\nINT\n");
    EXPECT_EQ(exitReports(), 1);
    EXPECT_FALSE(calls.contains("status:STATUS stopping"));
}

// A child deaf to both stop requests (or stuck in the kernel) is killed rather than left behind
// at every retry.
TEST_F(USBButtonHelperTest, KillsAChildThatIgnoresBothStopRequests)
{
    const QString pidFile = scratch.filePath(QStringLiteral("pid"));
    start(("pidfile " + pidFile + "\nout STATUS up\\n\nhang").toUtf8().constData());
    ASSERT_TRUE(QTest::qWaitFor([this] { return calls.contains("status:STATUS up"); }, 10000));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the child's pid from the file the script's pidfile line writes, so the child can be
    // probed after it is gone.
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);

    client->stop();
    ASSERT_TRUE(waitForExitReport());
    EXPECT_EQ(signalsReceived(), "TERM\nINT\n");
    // A child killed with SIGKILL is reported with the signal number as its code.
    EXPECT_EQ(calls.last(), "status:USB button helper exited with code: " + QString::number(SIGKILL));
    // kill with signal 0 only probes. A zombie would still answer, so −1 shows the child was both
    // killed and reaped.
    EXPECT_EQ(::kill(pid, 0), -1); // gone and reaped
}

// The exit of the replaced child comes after its successor started: it must not tell the window
// that the buttons are disconnected while the new child serves them.
TEST_F(USBButtonHelperTest, StartReplacesTheRunningChildAndDropsWhatTheOldOneReports)
{
    start("out STATUS first\\n\nwait");
    ASSERT_TRUE(QTest::qWaitFor([this] { return calls.contains("status:STATUS first"); }, 10000));
    QPointer<QProcess> first = client->process();
    start("out STATUS second\\n\nwait");
    EXPECT_NE(client->process(), first);
    ASSERT_TRUE(QTest::qWaitFor([this] { return calls.contains("status:STATUS second"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 10000)); // it exited and was disposed of
    QTest::qWait(100);
    EXPECT_EQ(exitReports(), 0);
    // Each child yields its own listener report, while the replaced child's exit yields none.
    EXPECT_EQ(calls.count("status:USB physical button listener started."), 2);
    EXPECT_EQ(client->process()->state(), QProcess::Running);

    client->stop();
    ASSERT_TRUE(waitForExitReport()); // the current child's exit still counts after a stop
    QTest::qWait(100);
    EXPECT_EQ(exitReports(), 1);
}

TEST_F(USBButtonHelperTest, NothingIsDeliveredOnceTheClientIsGone)
{
    start("out STATUS up\\n\nsleep 300\nout EVENT PHOTO\\n\nwait");
    ASSERT_TRUE(QTest::qWaitFor([this] { return calls.contains("status:STATUS up"); }, 10000));
    // Destroying the client must stop the child. After that, the EVENT PHOTO the child would write
    // at 300 ms must not arrive; the 800 ms wait covers it.
    client.reset();
    QTest::qWait(800);
    EXPECT_EQ(calls, QStringList({"status:USB physical button listener started.", "status:STATUS up"}));
    EXPECT_EQ(signalsReceived(), "TERM\n"); // it stopped the child
}

// The helper ends with the application, even when the application is killed outright.
TEST_F(USBButtonHelperTest, ChildDiesWithItsParent)
{
    const QString pidFile = scratch.filePath(QStringLiteral("pid"));
    qputenv("TARNEL_FAKE_HELPER_SCRIPT", ("pidfile " + pidFile + "\nwait").toUtf8());
    QProcess host;
    // A separate host program runs the client with the fake helper. Killing the host with SIGKILL
    // leaves it no chance to clean up, yet the child is still expected to receive TERM.
    host.start(QStringLiteral(TARNEL_CLIENT_HOST_PATH), {QStringLiteral(TARNEL_FAKE_HELPER_PATH)});
    ASSERT_TRUE(host.waitForStarted());
    // Waits until the child has written its pid, so it is certainly running before the host is
    // killed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pidFile) && QFile(pidFile).size() > 0; }, 10000));
    ::kill(static_cast<pid_t>(host.processId()), SIGKILL);
    ASSERT_TRUE(host.waitForFinished());
    const bool ended = QTest::qWaitFor([this] { return signalsReceived() == "TERM\n"; }, 5000);
    EXPECT_TRUE(ended);
    // Kills the child directly if it outlived its parent, so a failing run leaves no stray
    // process.
    if (!ended) { // leave no orphan behind
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly))
            ::kill(file.readAll().trimmed().toInt(), SIGKILL);
    }
}

} // namespace
} // namespace tarnel
