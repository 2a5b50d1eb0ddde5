// The system's preferred language comes from the environment, which Qt reads once per process;
// this file therefore holds a single test that sets it before anything asks.
#include "app/core/localization.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include "tests/core/l10n/qstring_print.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

TEST(L10nSystemLanguage, FollowsLanguageEnvironmentUnlessAChoiceIsSaved)
{
    ::setenv("LANGUAGE", "de_AT:fr", 1);
    ::setenv("LC_ALL", "de_AT.UTF-8", 1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    const auto save = [](const char *code) {
        openSettings()->setValue(QLatin1String(languageDefaultsKey), QLatin1String(code));
    };

    EXPECT_EQ(currentLanguageCode(), QLatin1String("de")) << "nothing saved";
    EXPECT_EQ(localized(QStringLiteral("拍照"), QStringLiteral("Snap")), QLatin1String("Foto"));

    const struct {
        const char *saved;
        const char *code;
    } cases[] = {{"", "de"}, {"system", "de"}, {"ja", "ja"}, {"en", "en"}, {"System", "system"}};
    for (const auto &c : cases) {
        save(c.saved);
        EXPECT_EQ(currentLanguageCode(), QLatin1String(c.code)) << "saved '" << c.saved << "'";
    }
}

} // namespace
} // namespace tarnel
