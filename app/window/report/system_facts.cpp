#include "app/window/report/system_facts.h"

#include <QFile>
#include <QGuiApplication>
#include <QSysInfo>
#include <algorithm>
#include <cstring>
#include <optional>

namespace tarnel
{

namespace
{

bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Inside double quotes a backslash quotes only these; before any other character it stays.
bool isEscapableInDoubleQuotes(char c)
{
    return c == '"' || c == '\\' || c == '$' || c == '`';
}

// Unquoted, these would make a shell expand or run something: not a plain assignment.
bool isShellSpecial(char c)
{
    return std::strchr("$`;&|<>()", c) != nullptr;
}

// The value after "KEY=", or none when it is not one shell word (optionally followed by
// blanks and a comment).
std::optional<QByteArray> shellWord(const QByteArray &text)
{
    QByteArray value;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && !isBlank(text[i])) {
        const char c = text[i];
        if (c == '"') {
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt; // unclosed quote
                const char d = text[i];
                if (d == '"')
                    break;
                if (d == '\\' && i + 1 < n && isEscapableInDoubleQuotes(text[i + 1])) {
                    value.append(text[i + 1]);
                    i += 2;
                    continue;
                }
                value.append(d);
                ++i;
            }
            ++i;
        } else if (c == '\'') {
            const qsizetype close = text.indexOf('\'', i + 1);
            if (close < 0)
                return std::nullopt;
            value.append(text.mid(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '\\') {
            if (i + 1 < n)
                value.append(text[i + 1]);
            i += 2;
        } else if (isShellSpecial(c)) {
            return std::nullopt; // would be expanded or run by a shell
        } else {
            value.append(c);
            ++i;
        }
    }
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && text[i] != '#')
        return std::nullopt; // a second word: not an assignment
    return value;
}

QString withoutControlCharacters(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            clean.append(c);
    }
    return clean;
}

} // namespace

QStringList defaultOsReleasePaths()
{
    return {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")};
}

QMap<QString, QString> parseOsRelease(const QByteArray &contents)
{
    QMap<QString, QString> values;
    for (QByteArray line : contents.split('\n')) {
        line = line.trimmed(); // also the carriage return of a CRLF file
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0 || !isNameStart(line[0]))
            continue;
        const QByteArray key = line.left(equals);
        if (!std::all_of(key.begin(), key.end(), isNameChar))
            continue;
        const std::optional<QByteArray> value = shellWord(line.mid(equals + 1));
        if (!value)
            continue;
        values.insert(QString::fromLatin1(key), withoutControlCharacters(QString::fromUtf8(*value)));
    }
    return values;
}

QString distributionPrettyName(const QStringList &osReleasePaths)
{
    for (const QString &path : osReleasePaths) {
        QFile file(path);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // The file is a few hundred bytes; a cap keeps a mistaken path from being read whole.
        constexpr qint64 sizeLimit = 64 * 1024;
        const QString pretty = parseOsRelease(file.read(sizeLimit)).value(QStringLiteral("PRETTY_NAME"));
        return pretty.isEmpty() ? QStringLiteral("Linux") : pretty;
    }
    return QString();
}

SystemFacts gatherSystemFacts(const QStringList &osReleasePaths)
{
    SystemFacts facts;
    facts.applicationId = QGuiApplication::desktopFileName();
    facts.architecture = QSysInfo::currentCpuArchitecture();
    facts.distribution = distributionPrettyName(osReleasePaths);
    facts.kernelRelease = QSysInfo::kernelVersion();
    facts.hostName = QSysInfo::machineHostName();
    return facts;
}

} // namespace tarnel
