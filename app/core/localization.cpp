/*
 * Chooses the display language and looks texts up. The saved code, else the system's first UI
 * language, is normalised to a table code. localizedText returns the zh or en argument for zh-Hans
 * and en; for other codes it finds the row keyed by the English text and falls back to English
 * when the code, row or cell is missing.
 */
#include "app/core/localization.h"

#include "app/core/localized_text_table.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace tarnel
{

namespace
{

using Translations = std::array<QString, localizedTextLanguages.size()>;

// The text table as QStrings, built once on first use (thread-safe static initialisation) and
// only read afterwards; handing out copies of its strings is safe from any thread.
const QHash<QString, Translations> &translationsByEnglish()
{
    // Keyed by the English text; QHash::insert replaces, so of two rows with the same English the
    // later one stays.
    static const QHash<QString, Translations> table = [] {
        QHash<QString, Translations> built;
        built.reserve(static_cast<qsizetype>(localizedTextTable.size()));
        const auto add = [&built](const LocalizedTextRow &row) {
            Translations texts;
            for (std::size_t i = 0; i < texts.size(); ++i)
                texts[i] = QString::fromUtf8(row.translations[i]);
            built.insert(QString::fromUtf8(row.english), texts);
        };
        for (const LocalizedTextRow &row : localizedTextTable)
            add(row);
        return built;
    }();
    return table;
}

// The table column of a language code, or -1; compares in place, with no allocation.
int tableColumn(const QString &languageCode)
{
    for (std::size_t i = 0; i < localizedTextLanguages.size(); ++i) {
        const std::string_view code = localizedTextLanguages[i];
        if (languageCode == QLatin1String(code.data(), static_cast<qsizetype>(code.size())))
            return static_cast<int>(i);
    }
    return -1;
}

QString savedLanguageCode()
{
    return openSettings()->value(QLatin1String(languageDefaultsKey)).toString();
}

QString systemPreferredLanguage()
{
    // value(0) gives an empty string when the system lists no languages; effectiveLanguageCode
    // then uses "en".
    return QLocale::system().uiLanguages().value(0);
}

} // namespace

QString normalizeLanguageCode(const QString &identifier)
{
    const QString lowered = identifier.toLower();
    if (lowered == QLatin1String("system"))
        return QStringLiteral("system");

    // Prefixes are checked before the Chinese markers, so "de-TW" gives "de".
    static constexpr const char *prefixCodes[] = {"de", "fr", "it", "es", "nl", "sv", "pl", "ja", "ar"};
    for (const char *code : prefixCodes) {
        if (lowered.startsWith(QLatin1String(code)))
            return QLatin1String(code);
    }

    // The script or the region marks traditional Chinese, whatever comes before it.
    for (const char *marker : {"hant", "tw", "hk", "mo"}) {
        // For example "zh-TW" and "zh-Hant-HK" give zh-Hant; "zh-CN" falls through to zh-Hans, and
        // anything unmatched becomes "en".
        if (lowered.contains(QLatin1String(marker)))
            return QStringLiteral("zh-Hant");
    }
    if (lowered.startsWith(QLatin1String("zh")))
        return QStringLiteral("zh-Hans");
    return QStringLiteral("en");
}

QString effectiveLanguageCode(const QString &savedCode, const QString &systemPreferredLanguage)
{
    // A saved choice other than "system" wins over the system's language.
    if (!savedCode.isEmpty() && savedCode != QLatin1String("system"))
        return normalizeLanguageCode(savedCode);
    return normalizeLanguageCode(systemPreferredLanguage.isEmpty() ? QStringLiteral("en")
                                                                   : systemPreferredLanguage);
}

QString currentLanguageCode()
{
    return effectiveLanguageCode(savedLanguageCode(), systemPreferredLanguage());
}

QString localizedText(const QString &languageCode, const QString &zh, const QString &en)
{
    if (languageCode == QLatin1String("zh-Hans"))
        return zh;
    if (languageCode == QLatin1String("en"))
        return en;

    const int column = tableColumn(languageCode);
    if (column < 0)
        return en;
    const auto &table = translationsByEnglish();
    const auto found = table.constFind(en);
    if (found == table.constEnd())
        return en;
    // An empty cell means no translation, so English is shown.
    const QString &text = (*found)[static_cast<std::size_t>(column)];
    return text.isEmpty() ? en : text;
}

QString localized(const QString &zh, const QString &en)
{
    return localizedText(currentLanguageCode(), zh, en);
}

QString displayLanguageOptionTitle(const LanguageOption &option)
{
    // The automatic option is the only one whose title follows the current language.
    if (std::string_view(option.code) == "system")
        return localized(QStringLiteral("自动 / 系统"), QStringLiteral("Auto / System"));
    return option.titleText();
}

} // namespace tarnel
