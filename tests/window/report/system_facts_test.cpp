/*
 * Tests the reading of os-release files and of machine facts. parseOsRelease turns os-release text
 * into a key-to-value map following shell quoting, distributionPrettyName reads only the first of
 * its paths that exists and returns that file's pretty name, and gatherSystemFacts is compared
 * against uname on the running machine.
 */
#include "app/window/report/system_facts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace tarnel
{
namespace
{

TEST(OsRelease, ReadsValuesWithTheShellQuotingRules)
{
    const struct {
        const char *line;
        const char *prettyName; // nullptr: the line assigns nothing
    } cases[] = {
        {R"t(PRETTY_NAME="Debian GNU/Linux 12 (bookworm)")t", "Debian GNU/Linux 12 (bookworm)"},
        {R"t(PRETTY_NAME='Fedora Linux 39 (Workstation Edition)')t", "Fedora Linux 39 (Workstation Edition)"},
        {R"(PRETTY_NAME=Arch)", "Arch"},
        {R"(PRETTY_NAME="Say \"hi\" for \$5 \\ \`x\`")", R"(Say "hi" for $5 \ `x`)"},
        {R"(PRETTY_NAME="a\nb stays")", R"(a\nb stays)"},
        {R"(PRETTY_NAME='no \"escapes\" here')", R"(no \"escapes\" here)"},
        {R"(PRETTY_NAME=Plain\ word)", "Plain word"},
        {R"(PRETTY_NAME="Joined"' words')", "Joined words"},
        {R"(PRETTY_NAME="Trailing comment" # note)", "Trailing comment"},
        {"PRETTY_NAME=\"CRLF file\"\r", "CRLF file"},
        {"  PRETTY_NAME=\"Indented\"", "Indented"},
        {"PRETTY_NAME=\"\"", ""},
        {"PRETTY_NAME=\"Ünïcödé Linux\"", "Ünïcödé Linux"},
        {"PRETTY_NAME=\"Bell\a gone\"", "Bell gone"},
        {R"(PRETTY_NAME="Unclosed)", nullptr},
        {R"(PRETTY_NAME='Unclosed)", nullptr},
        {R"(PRETTY_NAME=Two words)", nullptr},
        {R"t(PRETTY_NAME=$(reboot))t", nullptr},
        {R"(# PRETTY_NAME="Commented")", nullptr},
        {R"(PRETTY NAME="Bad key")", nullptr},
        {R"(=Nothing)", nullptr},
    };
    for (const auto &c : cases) {
        const QMap<QString, QString> values = parseOsRelease(QByteArray(c.line));
        if (!c.prettyName) {
            EXPECT_FALSE(values.contains(QStringLiteral("PRETTY_NAME"))) << c.line;
            continue;
        }
        EXPECT_EQ(values.value(QStringLiteral("PRETTY_NAME")).toStdString(), std::string(c.prettyName))
            << c.line;
    }
}

// Comments, blank lines and lines without an assignment are ignored, and a repeated key keeps its
// last value (ID reads "ubuntu"), leaving 4 keys.
TEST(OsRelease, AWholeFileWithCommentsAndRepeats)
{
    const QMap<QString, QString> values =
        parseOsRelease(QByteArrayLiteral("# os-release\n"
                                         "\n"
                                         "NAME=\"Debian GNU/Linux\"\n"
                                         "VERSION_ID=\"12\"\n"
                                         "garbage line\n"
                                         "ID=debian\n"
                                         "ID=ubuntu\n"
                                         "HOME_URL=https://www.debian.org/"));
    EXPECT_EQ(values.value(QStringLiteral("NAME")), QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(values.value(QStringLiteral("VERSION_ID")), QStringLiteral("12"));
    EXPECT_EQ(values.value(QStringLiteral("ID")), QStringLiteral("ubuntu"));
    EXPECT_EQ(values.value(QStringLiteral("HOME_URL")), QStringLiteral("https://www.debian.org/"));
    EXPECT_EQ(values.size(), 4);
}

// Writes test files into a temporary directory that is removed together with the fixture.
class OsReleaseFiles : public ::testing::Test
{
  protected:
    QString write(const char *name, const QByteArray &contents)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    // Gives a path inside the temporary directory that is never written, so the file does not
    // exist.
    QString missing(const char *name) { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

// Only the first existing file is read: a file lacking PRETTY_NAME yields "Linux" rather than
// falling back to the next path, and when no path exists the result is empty.
TEST_F(OsReleaseFiles, TheFirstFileThatExistsIsUsedAlone)
{
    const QString fallback = write("usr-lib-os-release", "PRETTY_NAME=\"Fallback OS\"\n");
    EXPECT_EQ(distributionPrettyName({write("etc-os-release", "PRETTY_NAME=\"Main OS\"\n"), fallback}),
              QStringLiteral("Main OS"));
    EXPECT_EQ(distributionPrettyName({missing("none"), fallback}), QStringLiteral("Fallback OS"));
    // A file without PRETTY_NAME means the format's default, not the other file.
    EXPECT_EQ(distributionPrettyName({write("bare", "ID=custom\n"), fallback}), QStringLiteral("Linux"));
    EXPECT_EQ(distributionPrettyName({missing("none"), missing("neither")}), QString());
}

// The kernel release must equal what uname reports; architecture and host name are only required
// to be non-empty, since their exact values depend on the machine.
TEST(SystemFacts, DescribeThisMachine)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const SystemFacts facts = gatherSystemFacts();
    EXPECT_EQ(facts.kernelRelease, QString::fromLocal8Bit(names.release));
    EXPECT_FALSE(facts.architecture.isEmpty());
    EXPECT_FALSE(facts.hostName.isEmpty());
}

} // namespace
} // namespace tarnel
