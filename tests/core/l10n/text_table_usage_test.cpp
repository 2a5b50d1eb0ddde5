// The text table against the source tree: every English text the code gives for translation has
// a row, and every row is a text the code gives. The code gives a text in these forms:
//   - a Simplified Chinese literal followed by its English literal, as the arguments of
//     localized(), of the status and toast operations and of a message record, or as a row of a
//     text list (QStringLiteral, QString::fromUtf8 and QLatin1String wrappers, adjacent literals
//     joined);
//   - localized() with two literals, whatever their script ("JPG");
//   - the key names the buttons' tooltips look up (the shortcut table's rows with a Chinese key
//     name).

#include "app/core/localized_text_table.h"
#include "app/window/keys/shortcut_table.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#ifndef TARNEL_SOURCE_DIR
#error "TARNEL_SOURCE_DIR must name the source tree"
#endif

namespace tarnel
{
namespace
{

// A run of adjacent string literals ("a" "b"), its value joined, and the code before it back to
// the previous run, comments left out.
struct LiteralRun {
    QString value;
    QString codeBefore;
};

void appendCodePoint(QByteArray &utf8, char32_t codePoint)
{
    utf8 += QString::fromUcs4(&codePoint, 1).toUtf8();
}

// Reads the literal starting at source[i] (the opening quote) and returns its value; i ends
// after the closing quote.
QString readLiteral(const QByteArray &source, qsizetype &i)
{
    QByteArray utf8;
    ++i;
    while (i < source.size() && source[i] != '"') {
        char c = source[i++];
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        c = source[i++];
        switch (c) {
        case 'n':
            utf8 += '\n';
            break;
        case 't':
            utf8 += '\t';
            break;
        case 'u':
        case 'U': {
            const int digits = c == 'u' ? 4 : 8;
            appendCodePoint(utf8, source.mid(i, digits).toUInt(nullptr, 16));
            i += digits;
            break;
        }
        case 'x': {
            qsizetype end = i;
            while (end < source.size() && std::isxdigit(static_cast<unsigned char>(source[end])))
                ++end;
            utf8 += static_cast<char>(source.mid(i, end - i).toUInt(nullptr, 16));
            i = end;
            break;
        }
        default:
            utf8 += c; // \" \\ \'
        }
    }
    ++i;
    return QString::fromUtf8(utf8);
}

std::vector<LiteralRun> literalRuns(const QByteArray &source)
{
    std::vector<LiteralRun> runs;
    QByteArray code;
    bool runOpen = false;
    qsizetype i = 0;
    while (i < source.size()) {
        const char c = source[i];
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        if (c == '/' && next == '/') {
            i = source.indexOf('\n', i);
            if (i < 0)
                break;
        } else if (c == '/' && next == '*') {
            const qsizetype end = source.indexOf("*/", i + 2);
            i = end < 0 ? source.size() : end + 2;
        } else if (c == '\'' && (next == '\\' || source.mid(i + 2, 1) == "'")) {
            // A character literal: '"' opens no string. (An apostrophe alone separates digits.)
            const qsizetype end = source.indexOf('\'', i + (next == '\\' ? 3 : 2));
            if (end < 0)
                break;
            code += source.mid(i, end - i + 1);
            i = end + 1;
        } else if (c == '"') {
            // A u8 or L prefix belongs to the literal.
            while (!code.isEmpty() && (code.endsWith("u8") || code.endsWith('u') || code.endsWith('L')))
                code.chop(code.endsWith("u8") ? 2 : 1);
            const QString value = readLiteral(source, i);
            if (runOpen && code.trimmed().isEmpty()) {
                runs.back().value += value;
            } else {
                runs.push_back({value, QString::fromUtf8(code)});
                runOpen = true;
            }
            code.clear();
        } else {
            code += c;
            ++i;
        }
    }
    return runs;
}

bool isChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// The English texts given in `source`, by the forms above.
QSet<QString> textsGivenIn(const QByteArray &source)
{
    static const QString wrapper =
        QStringLiteral("(?:QStringLiteral|QString::fromUtf8|QLatin1String)\\s*\\(\\s*");
    // Between the Chinese text and the English text: the comma, and the wrappers' brackets.
    static const QRegularExpression pairSeparator(QStringLiteral("^\\s*\\)?\\s*,\\s*(?:%1)?$").arg(wrapper));
    static const QRegularExpression lookupCall(
        QStringLiteral("\\blocalized\\s*\\(\\s*(?:%1)?$").arg(wrapper));
    QSet<QString> texts;
    const std::vector<LiteralRun> runs = literalRuns(source);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (!pairSeparator.match(runs[i].codeBefore).hasMatch())
            continue;
        const QString &first = runs[i - 1].value;
        const QString &second = runs[i].value;
        if ((isChinese(first) && !isChinese(second)) || lookupCall.match(runs[i - 1].codeBefore).hasMatch())
            texts.insert(second);
    }
    return texts;
}

// Every English text the code gives, with one file that gives it.
std::map<QString, QString> textsGivenInTheSourceTree()
{
    std::map<QString, QString> texts;
    const QString root = QStringLiteral(TARNEL_SOURCE_DIR);
    for (const char *folder : {"app", "platform", "tools"}) {
        QDirIterator files(root + QLatin1Char('/') + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QLatin1String("/localized_text_table.cpp")))
                continue;
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
            for (const QString &text : textsGivenIn(file.readAll()))
                texts.emplace(text, path.mid(root.size() + 1));
        }
    }
    for (const ShortcutRow &row : shortcutTable()) {
        if (row.chineseKeyName)
            texts.emplace(QString::fromUtf8(row.keyName),
                          QStringLiteral("app/window/keys/shortcut_table.cpp"));
    }
    return texts;
}

TEST(L10nTextTableUsage, TheFormsAreRead)
{
    const QByteArray sample = R"cpp(
        status->setSteadyStatus(QStringLiteral("就绪"), QStringLiteral("Ready"));
        inline constexpr SourceText advice{"请允许", "Allow TARNEL "
                                                   "access."};
        label->setText(localized(QStringLiteral("JPG"), QStringLiteral("JPG")));
        // localized(QStringLiteral("注释"), QStringLiteral("In a comment"))
        {"zh-Hans", "简体中文"}, {"zh-Hant", "繁體中文"},
        const bool quote = c == '"'; show(QStringLiteral("照片"), QStringLiteral("Photo \u2026"));
    )cpp";
    EXPECT_EQ(textsGivenIn(sample),
              (QSet<QString>{QStringLiteral("Ready"), QStringLiteral("Allow TARNEL access."),
                             QStringLiteral("JPG"), QStringLiteral("Photo …")}));
}

TEST(L10nTextTableUsage, EveryGivenTextHasARowAndEveryRowIsGiven)
{
    const std::map<QString, QString> given = textsGivenInTheSourceTree();
    ASSERT_FALSE(given.empty()) << "no source files under " << TARNEL_SOURCE_DIR;
    QSet<QString> rows;
    for (const LocalizedTextRow &row : localizedTextTable)
        rows.insert(QString::fromUtf8(row.english));

    for (const auto &[text, file] : given)
        EXPECT_TRUE(rows.contains(text))
            << "given in " << qPrintable(file) << " but not in the table: \"" << qPrintable(text) << '"';
    for (const QString &row : rows)
        EXPECT_TRUE(given.count(row)) << "a row no code gives: \"" << qPrintable(row) << '"';
}

} // namespace
} // namespace tarnel
