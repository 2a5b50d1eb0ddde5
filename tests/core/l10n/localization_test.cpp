/*
 * Checks how language choices become the texts the interface shows. It covers normalizing an
 * identifier to a supported code, choosing between the saved and the system language, picking the
 * call-site Chinese or English text or a table translation, and the language menu titles. Tests on
 * the L10nSavedLanguage fixture write the choice into the settings store and read it back through
 * currentLanguageCode and localized, so they exercise the live lookup. The last test reads from
 * three threads while the choice keeps changing.
 */
#include "app/core/localization.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include "tests/core/l10n/qstring_print.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tarnel
{
namespace
{

TEST(L10nNormalizeLanguageCode, MapsIdentifiersToSupportedCodes)
{
    // Only the primary subtag decides, except for Chinese and Taiwan: zh with Hant, TW, HK or MO
    // gives zh-Hant, other zh gives zh-Hans, and en-TW also gives zh-Hant while de-TW stays de.
    // Unsupported codes, C, the empty string and near misses like systems give en; system matches
    // in any letter case.
    const struct {
        const char *identifier;
        const char *code;
    } cases[] = {
        {"system", "system"},
        {"System", "system"},
        {"SYSTEM", "system"},
        {"de-AT", "de"},
        {"de", "de"},
        {"fr-CA", "fr"},
        {"it-IT", "it"},
        {"es-419", "es"},
        {"nl-BE", "nl"},
        {"sv-SE", "sv"},
        {"pl-PL", "pl"},
        {"ja-JP", "ja"},
        {"ar-EG", "ar"},
        {"pt-BR", "en"},
        {"en", "en"},
        {"EN", "en"},
        {"en-US", "en"},
        {"C", "en"},
        {"", "en"},
        {"zh-Hant-TW", "zh-Hant"},
        {"zh-TW", "zh-Hant"},
        {"zh-HK", "zh-Hant"},
        {"zh-MO", "zh-Hant"},
        {"zh-Hant", "zh-Hant"},
        {"zh-Hans-CN", "zh-Hans"},
        {"zh-CN", "zh-Hans"},
        {"zh", "zh-Hans"},
        {"zh-Hans", "zh-Hans"},
        {"en-TW", "zh-Hant"},
        {"de-TW", "de"},
        {"systems", "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeLanguageCode(QString::fromUtf8(c.identifier)), QLatin1String(c.code))
            << c.identifier;
}

TEST(L10nEffectiveLanguageCode, SavedChoiceWinsUnlessEmptyOrSystem)
{
    // The saved value is normalized before it wins, so saved pt gives en rather than the system's
    // de, and saved System becomes system instead of deferring. Only an empty or lower-case system
    // value defers to the normalized system identifier, which gives en when it is empty.
    const struct {
        const char *saved;
        const char *system;
        const char *code;
    } cases[] = {
        {"ja", "de-AT", "ja"},
        {"", "de-AT", "de"},
        {"system", "de-AT", "de"},
        {"system", "", "en"},
        {"", "", "en"},
        {"zh-Hant", "en-US", "zh-Hant"},
        {"System", "de-AT", "system"},
        {"fr", "", "fr"},
        {"", "zh-Hans-CN", "zh-Hans"},
        {"pt", "de", "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(effectiveLanguageCode(QString::fromUtf8(c.saved), QString::fromUtf8(c.system)),
                  QLatin1String(c.code))
            << "saved '" << c.saved << "', system '" << c.system << "'";
}

TEST(L10nLocalizedText, ChoosesCallSiteTextOrTranslation)
{
    // zh-Hans and en return the call-site text in that language, and other codes look the English
    // text up in the table. A key missing from the table, or differing only in case like snap,
    // returns the English text, also for zh-Hant; the unresolved code system returns English too.
    // Prefix texts keep their separator, as the French and Japanese rows show.
    const struct {
        const char *language;
        const char *zh;
        const char *en;
        const char *shown;
    } cases[] = {
        {"zh-Hans", "拍照", "Snap", "拍照"},
        {"en", "拍照", "Snap", "Snap"},
        {"fr", "拍照", "Snap", "Photo"},
        {"de", "拍照", "Snap", "Foto"},
        {"ja", "拍照", "Snap", "撮影"},
        {"ar", "拍照", "Snap", "لقطة"},
        {"zh-Hant", "拍照", "Snap", "拍照"},
        {"fr", "…", "Not a key", "Not a key"},
        {"zh-Hant", "…", "Not a key", "Not a key"},
        {"system", "拍照", "Snap", "Snap"},
        {"fr", "摄像头启动失败：", "Camera start failed: ", "Échec du démarrage de la caméra : "},
        {"ja", "摄像头启动失败：", "Camera start failed: ", "カメラの起動に失敗しました："},
        {"fr", "", "snap", "snap"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            localizedText(QString::fromUtf8(c.language), QString::fromUtf8(c.zh), QString::fromUtf8(c.en)),
            QString::fromUtf8(c.shown))
            << c.language << " " << c.en;
}

// Points the user-defaults store at an empty temporary folder for the test's duration.
class L10nSavedLanguage : public ::testing::Test
{
  protected:
    // Pointing the user-scope INI path at a fresh folder keeps each test from seeing a real saved
    // choice or one left by another test.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    }
    // Writes through openSettings, the store currentLanguageCode reads, so each save is seen by
    // the very next lookup.
    void save(const QString &code) { openSettings()->setValue(QLatin1String(languageDefaultsKey), code); }

    QTemporaryDir folder;
};

TEST_F(L10nSavedLanguage, LookupFollowsTheSavedChoiceAtOnce)
{
    save(QStringLiteral("fr"));
    EXPECT_EQ(currentLanguageCode(), QLatin1String("fr"));
    EXPECT_EQ(localized(QStringLiteral("拍照"), QStringLiteral("Snap")), QLatin1String("Photo"));
    // The first option is the automatic one; its title follows the saved language.
    EXPECT_EQ(displayLanguageOptionTitle(languageOptions[0]), QStringLiteral("Auto / Système"));

    save(QStringLiteral("zh-Hans"));
    EXPECT_EQ(localized(QStringLiteral("拍照"), QStringLiteral("Snap")), QStringLiteral("拍照"));
    EXPECT_EQ(displayLanguageOptionTitle(languageOptions[0]), QStringLiteral("自动 / 系统"));

    // Saved System normalizes to the code system, which is not resolved again, so texts come back
    // in English.
    save(QStringLiteral("System"));
    EXPECT_EQ(currentLanguageCode(), QLatin1String("system"));
    EXPECT_EQ(localized(QStringLiteral("拍照"), QStringLiteral("Snap")), QLatin1String("Snap"));
}

TEST(L10nLanguageOptions, CodesAndTitlesInMenuOrder)
{
    // Menu order is the automatic entry, then English, the other languages, and the two Chinese
    // scripts last; each title is written in its own language.
    const char *const expected[][2] = {
        {"system", "Auto / System"},
        {"en", "English"},
        {"de", "Deutsch"},
        {"fr", "Français"},
        {"it", "Italiano"},
        {"es", "Español"},
        {"nl", "Nederlands"},
        {"sv", "Svenska"},
        {"pl", "Polski"},
        {"ja", "日本語"},
        {"ar", "العربية"},
        {"zh-Hans", "简体中文"},
        {"zh-Hant", "繁體中文"},
    };
    // ASSERT stops on a size mismatch so the loop never reads past expected.
    ASSERT_EQ(std::size(expected), languageOptions.size());
    for (std::size_t i = 0; i < languageOptions.size(); ++i) {
        EXPECT_STREQ(languageOptions[i].code, expected[i][0]);
        EXPECT_EQ(languageOptions[i].titleText(), QString::fromUtf8(expected[i][1]));
    }
}

TEST_F(L10nSavedLanguage, MenuShowsTheSystemEntryInTheCurrentLanguageAndNamesInTheirOwn)
{
    const struct {
        const char *language;
        const char *systemTitle;
    } cases[] = {
        {"en", "Auto / System"},        {"zh-Hans", "自动 / 系统"}, {"fr", "Auto / Système"},
        {"de", "Automatisch / System"}, {"ja", "自動 / システム"},  {"ar", "تلقائي / النظام"},
        {"zh-Hant", "自動 / 系統"},
    };
    for (const auto &c : cases) {
        save(QString::fromUtf8(c.language));
        EXPECT_EQ(displayLanguageOptionTitle(languageOptions[0]), QString::fromUtf8(c.systemTitle));
        // Every option after the first keeps its own-language title whatever the current language.
        for (std::size_t i = 1; i < languageOptions.size(); ++i)
            EXPECT_EQ(displayLanguageOptionTitle(languageOptions[i]), languageOptions[i].titleText())
                << c.language << " " << languageOptions[i].code;
    }
}

// Status texts are looked up on the camera queues while the user switches the language on the
// UI thread; every lookup must see one whole language or another.
TEST_F(L10nSavedLanguage, LookupsFromManyThreadsWhileTheChoiceChanges)
{
    save(QStringLiteral("fr"));
    // Only the words of the three saved languages are accepted, so a lookup that returns English
    // or mixes languages during a change fails.
    const QStringList acceptable = {QStringLiteral("Photo"), QStringLiteral("Foto"), QStringLiteral("撮影")};
    std::vector<QStringList> seen(3);
    std::vector<std::thread> readers;
    for (QStringList &results : seen) {
        readers.emplace_back([&results] {
            for (int i = 0; i < 200; ++i)
                results.append(localized(QStringLiteral("拍照"), QStringLiteral("Snap")));
        });
    }
    // Sixty saves cycle through fr, de and ja while the readers run; the readers are joined before
    // their lists are checked, so no list is read while it is still being appended.
    for (int i = 0; i < 60; ++i)
        save(QString::fromLatin1(i % 3 == 0 ? "fr" : i % 3 == 1 ? "de" : "ja"));
    for (std::thread &reader : readers)
        reader.join();

    for (const QStringList &results : seen) {
        for (const QString &text : results)
            EXPECT_TRUE(acceptable.contains(text)) << text.toStdString();
    }
}

} // namespace
} // namespace tarnel
