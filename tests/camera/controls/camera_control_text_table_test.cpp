// The controls window's texts: every text it can show has its ten translations in the text
// table (whose own tests check every row's form), and a lookup finds them.

#include "app/core/localization.h"
#include "app/core/localized_text_table.h"
#include "app/window/camera_controls/camera_control_texts.h"

#include <QString>
#include <gtest/gtest.h>
#include <string_view>

namespace tarnel
{
namespace
{

namespace texts = camera_control_texts;

// Linear search of the text table for an exact English match. It returns null when no row has that
// text, which the caller turns into a failed assertion.
const LocalizedTextRow *row(std::string_view english)
{
    for (const auto &r : localizedTextTable) {
        if (english == r.english)
            return &r;
    }
    return nullptr;
}

TEST(CameraControlTexts, EveryTextTheWindowShowsIsTranslated)
{
    // Collects every SourceText the window can show: its fixed texts, the name of each listed key,
    // and each refusal message. ASSERT stops the test at the first key with no known name.
    std::vector<SourceText> shown{texts::windowTitle, texts::resetToDefaults, texts::noCamera};
    for (const char *key : {"brightness",
                            "contrast",
                            "saturation",
                            "hue",
                            "gamma",
                            "sharpness",
                            "gain",
                            "backlight_compensation",
                            "white_balance_automatic",
                            "white_balance_temperature",
                            "auto_exposure",
                            "exposure_time_absolute",
                            "exposure_dynamic_framerate",
                            "power_line_frequency",
                            "focus_automatic_continuous",
                            "focus_absolute",
                            "exposure_auto",
                            "exposure_absolute",
                            "white_balance_temperature_auto",
                            "focus_auto",
                            "exposure_auto_priority"}) {
        const auto name = texts::knownControlName(key);
        ASSERT_TRUE(name) << key;
        shown.push_back(*name);
    }
    for (auto error : {CameraControlError::Busy, CameraControlError::Denied, CameraControlError::OutOfRange,
                       CameraControlError::Io, CameraControlError::Gone, CameraControlError::Other})
        shown.push_back(texts::refusalMessage(error));
    // Menu item texts are only checked for being non-empty, not looked up in the table.
    for (const char *item :
         {"Manual Mode", "Auto Mode", "Shutter Priority Mode", "Aperture Priority Mode", "Disabled", "Auto"})
        EXPECT_NE(texts::menuItemText({0, item}), QString()) << item;

    for (const auto &text : shown) {
        const LocalizedTextRow *found = row(text.en);
        ASSERT_TRUE(found) << text.en;
        // For each language column, localizedText with that column's language code must give
        // exactly the table's translation. zh-Hans is checked against the Chinese source text
        // itself, not a table column.
        for (std::size_t column = 0; column < localizedTextLanguages.size(); ++column) {
            EXPECT_EQ(localizedText(QString::fromLatin1(localizedTextLanguages[column].data()),
                                    text.chinese(), text.english()),
                      QString::fromUtf8(found->translations[column]))
                << text.en << " [" << localizedTextLanguages[column] << "]";
        }
        EXPECT_EQ(localizedText("zh-Hans", text.chinese(), text.english()), text.chinese());
    }
    EXPECT_EQ(texts::menuItemText({0, "50 Hz"}), "50 Hz") << "an unknown item keeps the driver's text";
}

} // namespace
} // namespace tarnel
