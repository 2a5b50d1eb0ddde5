/*
 * Tests locateButtonHelper, which is given an application folder and a working directory and
 * returns a path for the button tool plus whether that path is trusted. The fixture builds a
 * temporary tree with app/, work/ and work/build/ at mode 0755 and writes small shell-script tools
 * into it. A tool beside the application wins. Otherwise a tool in work/build/ or work/ is taken
 * only if it is not group- or world-writable, not a symlink, not in a world-writable folder, and
 * owned by the caller; else an untrusted ./TarnelUSBButtons comes back. The last test runs the
 * real application through a symlink.
 */
#include "app/buttons/helper_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

// An application folder and a working directory, each with or without a tool.
class HelperLocationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The checks below fail at once if the temporary tree cannot be built.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("app")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("work/build")));
        // Forces 0755 on every folder, so whatever umask is in effect cannot leave a folder group-
        // or world-writable and make every fallback fail.
        for (const char *folder : {"", "/app", "/work", "/work/build"})
            ::chmod(QFile::encodeName(root.path() + QLatin1String(folder)).constData(), 0755);
    }

    QString path(const QString &relative) const { return root.path() + QLatin1Char('/') + relative; }
    // The chmod after writing sets the exact mode, since the mode a new file gets depends on the
    // umask. The default 0755 is an executable that only its owner can write.
    void makeTool(const QString &relative, mode_t mode = 0755)
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file.fileName()).constData(), mode), 0);
    }
    // app is the application folder and work the working directory; work/build/ is reached only as
    // a fallback under it.
    HelperLocation locate() const { return locateButtonHelper(path("app"), path("work")); }

    QTemporaryDir root;
};

TEST_F(HelperLocationTest, ToolBesideTheExecutableComesFirst)
{
    makeTool("app/TarnelUSBButtons");
    makeTool("work/build/TarnelUSBButtons");
    const HelperLocation found = locate();
    EXPECT_EQ(found.path, path("app/TarnelUSBButtons"));
    EXPECT_TRUE(found.trusted);
}

TEST_F(HelperLocationTest, WorkingDirectoryFallbacksOnlyForPrivateFiles)
{
    struct Case {
        const char *name;
        const char *tool; // relative to the temporary root, or empty
        mode_t toolMode;
        const char *chmodFolder; // a folder to open to others, or empty
        bool symlink;
        const char *expected; // relative path, or "./TarnelUSBButtons" untrusted
    } cases[] = {
        {"build/ tool", "work/build/TarnelUSBButtons", 0755, "", false, "work/build/TarnelUSBButtons"},
        {"./ tool", "work/TarnelUSBButtons", 0755, "", false, "work/TarnelUSBButtons"},
        {"group-writable tool", "work/build/TarnelUSBButtons", 0775, "", false, nullptr},
        {"world-writable tool", "work/TarnelUSBButtons", 0757, "", false, nullptr},
        {"tool in a world-writable folder", "work/TarnelUSBButtons", 0755, "work", false, nullptr},
        {"symlinked tool", "work/TarnelUSBButtons", 0755, "", true, nullptr},
        {"nothing anywhere", "", 0755, "", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts clean: every candidate file is removed and work is set back to 0755, so
        // a previous case's tool or opened folder cannot change the result.
        QFile::remove(path("work/build/TarnelUSBButtons"));
        QFile::remove(path("work/TarnelUSBButtons"));
        QFile::remove(path("elsewhere"));
        ::chmod(QFile::encodeName(path("work")).constData(), 0755);
        // The real file "elsewhere" is private and executable, so only the symlink itself can make
        // the candidate fail.
        if (c.symlink) {
            makeTool("elsewhere");
            ASSERT_TRUE(QFile::link(path("elsewhere"), path(c.tool)));
        } else if (*c.tool) {
            makeTool(c.tool, c.toolMode);
        }
        // The folder is opened to everyone while the tool inside stays 0755, so only the folder's
        // mode is being tested.
        if (*c.chmodFolder)
            ::chmod(QFile::encodeName(path(c.chmodFolder)).constData(), 0777);
        const HelperLocation found = locate();
        if (c.expected) {
            EXPECT_EQ(found.path, path(c.expected));
            EXPECT_TRUE(found.trusted);
        } else {
            // The not-found report names the last path tried.
            EXPECT_EQ(found.path, QStringLiteral("./TarnelUSBButtons"));
            EXPECT_FALSE(found.trusted);
        }
    }
    ::chmod(QFile::encodeName(path("work")).constData(), 0755);
}

TEST_F(HelperLocationTest, FileOfAnotherUserIsNotTaken)
{
    // Only root can give a file away. The tool is otherwise acceptable, so ownership by uid and
    // gid 65534 alone must make it untrusted.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a file to another user";
    makeTool("work/TarnelUSBButtons");
    ASSERT_EQ(::chown(QFile::encodeName(path("work/TarnelUSBButtons")).constData(), 65534, 65534), 0);
    EXPECT_FALSE(locate().trusted);
}

// TarnelMac reached through a symlink (as from /usr/bin) looks beside its real file.
TEST(PrintHelperPath, ResolvesTheApplicationThroughSymlinks)
{
    const QString app = QStringLiteral(TARNEL_APP_PATH);
    // canonicalPath resolves symlinks, giving the folder that actually holds the application file.
    const QString realFolder = QFileInfo(app).canonicalPath();
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const QString link = links.filePath(QStringLiteral("TarnelMac"));
    ASSERT_TRUE(QFile::link(app, link));

    QProcess process;
    // The working directory is the link's folder, which holds no tool, so only a lookup from the
    // resolved folder can give the expected path.
    process.setWorkingDirectory(links.path());
    process.start(link, {QStringLiteral("--print-helper-path")});
    // Waits up to 20 s for the application to print the path and exit.
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()),
              realFolder + QStringLiteral("/TarnelUSBButtons\n"));
}

} // namespace
} // namespace tarnel
