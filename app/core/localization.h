#pragma once
// The interface language. Every visible text is written at its call site in Simplified Chinese
// and in English; localized() picks the one to show, or a translation from the text table for
// the ten other languages. The language is looked up anew on every call, so a change of the
// saved choice applies to every text looked up after it.
//
// Everything here may be called from any thread: the option list and the text table are
// constant data, and the saved choice is read through a fresh QSettings on each call.

#include <QString>
#include <array>

namespace tarnel
{

// One entry of the language menu. The title is written in its own language (UTF-8).
struct LanguageOption {
    const char *code;
    const char *title;

    QString codeText() const { return QString::fromLatin1(code); }
    QString titleText() const { return QString::fromUtf8(title); }
};

inline constexpr std::array<LanguageOption, 13> languageOptions{{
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
}};

// Reduces any language identifier ("de-AT", "zh-Hant-TW", "System") to one of the twelve
// interface codes, or "system" for exactly that word (compared case-insensitively).
QString normalizeLanguageCode(const QString &identifier);

// The effective language for a saved choice (empty when nothing is saved) and the system's
// first preferred UI language (empty when the system lists none): the saved choice unless it
// is empty or exactly "system", else the system's language, else English; normalized.
QString effectiveLanguageCode(const QString &savedCode, const QString &systemPreferredLanguage);

// effectiveLanguageCode() of the saved language setting (languageDefaultsKey) and the system's first
// preferred UI language (QLocale::system().uiLanguages(), which follows LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG). Both are read anew on every call.
QString currentLanguageCode();

// The text to show in a given language: zh for "zh-Hans", en for "en", the table's translation
// of en for the ten table languages, and en whenever the table has none.
QString localizedText(const QString &languageCode, const QString &zh, const QString &en);

// The text to show for a message given in Simplified Chinese and English, in the current
// language. Callers that append a value to a prefix look up only the prefix.
QString localized(const QString &zh, const QString &en);

// The menu title of an option: the "system" entry in the current language, the others as
// they stand.
QString displayLanguageOptionTitle(const LanguageOption &option);

} // namespace tarnel
