// Every character of every translation can be drawn with the fonts the dependency script
// installs (Noto for Arabic and CJK); a missing glyph would show as an empty box.
#include "app/core/localization.h"
#include "app/core/localized_text_table.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <gtest/gtest.h>
#include <vector>

namespace tarnel
{
namespace
{

// Fixture whose static helpers gather installed fonts by writing system and find the characters
// none of them covers.
class L10nFonts : public ::testing::Test
{
  protected:
    // QRawFont needs a running QGuiApplication, so one is built once for the whole suite. Its
    // arguments are static because QGuiApplication keeps references to argc and argv, which must
    // outlive it.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "tarnel_l10n_font_tests";
        static char *argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }

    // Loads one raw font per family the font database reports for `system` and drops the families
    // that fail to load. The result can be empty when no family is installed, which is why callers
    // assert on it.
    static std::vector<QRawFont> fontsFor(QFontDatabase::WritingSystem system)
    {
        std::vector<QRawFont> fonts;
        for (const QString &family : QFontDatabase::families(system)) {
            QRawFont font = QRawFont::fromFont(QFont(family), system);
            if (font.isValid())
                fonts.push_back(font);
        }
        return fonts;
    }

    // The characters of `text` that none of `fonts` can draw.
    static QString missingCharacters(const QString &text, const std::vector<QRawFont> &fonts)
    {
        QString missing;
        // toUcs4 gives whole code points, so a character outside the Basic Multilingual Plane is
        // checked once rather than as two surrogate halves.
        for (const char32_t c : text.toUcs4()) {
            // Whitespace draws no glyph, so it cannot show as an empty box.
            if (QChar::isSpace(c))
                continue;
            // A character counts as drawn when any one of the fonts has it, as with font fallback.
            // With an empty list, every non-space character is missing.
            const bool drawn = std::any_of(fonts.begin(), fonts.end(),
                                           [c](const QRawFont &f) { return f.supportsCharacter(c); });
            // Repeats are kept: "ab ab" with no fonts gives "abab".
            if (!drawn)
                missing += QString::fromUcs4(&c, 1);
        }
        return missing;
    }
};

TEST_F(L10nFonts, InstalledFontsDrawEveryTranslationAndLanguageName)
{
    // Every language is checked against the Latin fonts, and an empty Latin set stops the test at
    // once.
    const std::vector<QRawFont> latin = fontsFor(QFontDatabase::Latin);
    ASSERT_FALSE(latin.empty());
    // These languages also get the fonts of their own script. Any other language is checked
    // against the Latin fonts only.
    const struct {
        std::string_view language;
        QFontDatabase::WritingSystem system;
    } scripts[] = {{"ja", QFontDatabase::Japanese},
                   {"ar", QFontDatabase::Arabic},
                   {"zh-Hant", QFontDatabase::TraditionalChinese}};

    // Each column of the translations lines up with one entry of localizedTextLanguages.
    for (std::size_t column = 0; column < localizedTextLanguages.size(); ++column) {
        // The set is copied for each column, so one language's script fonts never cover another
        // language's text.
        std::vector<QRawFont> fonts = latin;
        for (const auto &script : scripts) {
            if (script.language == localizedTextLanguages[column]) {
                const std::vector<QRawFont> own = fontsFor(script.system);
                ASSERT_FALSE(own.empty())
                    << "no font for " << script.language
                    << " (scripts/install-deps.sh installs fonts-noto-core and fonts-noto-cjk)";
                fonts.insert(fonts.end(), own.begin(), own.end());
            }
        }
        // EXPECT keeps going after a failure, so every bad row is listed with its English text and
        // language. Comparing std::string values prints the missing characters.
        const auto checkRows = [&](const auto &table) {
            for (const LocalizedTextRow &row : table) {
                EXPECT_EQ(missingCharacters(QString::fromUtf8(row.translations[column]), fonts).toStdString(),
                          "")
                    << row.english << " [" << localizedTextLanguages[column] << "]";
            }
        };
        checkRows(localizedTextTable);
    }

    // Each language option's title text is checked against the fonts of every script together.
    // Simplified Chinese fonts join only this set, not the per-column check above.
    std::vector<QRawFont> all = latin;
    for (const auto &script : scripts) {
        const std::vector<QRawFont> own = fontsFor(script.system);
        all.insert(all.end(), own.begin(), own.end());
    }
    for (const QFontDatabase::WritingSystem system : {QFontDatabase::SimplifiedChinese}) {
        const std::vector<QRawFont> own = fontsFor(system);
        all.insert(all.end(), own.begin(), own.end());
    }
    for (const LanguageOption &option : languageOptions)
        EXPECT_EQ(missingCharacters(option.titleText(), all).toStdString(), "") << option.code;
}

} // namespace
} // namespace tarnel
