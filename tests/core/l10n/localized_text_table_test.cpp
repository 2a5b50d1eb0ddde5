/*
 * Checks the table that maps each English interface text to its translations. The keys must be
 * exactly the texts the call sites use, in order and without duplicates, and every translation
 * must be valid, non-empty UTF-8 that keeps its key's punctuation role and literal words. Each
 * test walks localizedTextTable row by row and, within a row, the columns of
 * localizedTextLanguages, naming the key and language in each failure. Further tests check that no
 * text names another operating system, that the platform messages are keys, and that a few rows
 * hold exact given translations.
 */
#include "app/core/localized_text_table.h"
#include "app/core/platform_texts.h"
#include "tests/core/l10n/qstring_print.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <gtest/gtest.h>
#include <string_view>

namespace tarnel
{
namespace
{

// The English texts of the interface as the call sites write them, in table order. Ellipsis
// characters and trailing blanks matter: a key that differs by one character is never found.
const char *const expectedKeys[] = {
    "No camera found. Connect the microscope and click Refresh.",
    "Cannot add camera input.",
    "Cannot add video output.",
    "Camera start failed: ",
    "Video recording is not available for this camera.",
    "Recording failed: ",
    "Recording ended: no frame arrived",
    "USB button helper not found or not executable: ",
    "USB button helper exited with code: ",
    "USB physical button listener started.",
    "Could not start USB button helper: ",
    "Horizontal Mirror",
    "Record",
    "REC",
    "Camera",
    "Device",
    "Refresh",
    "Resolution",
    "Capture",
    "Snap",
    "Open Folder",
    "Choose Folder",
    "Preview Fullscreen",
    "Image Zoom",
    "Original View",
    "View",
    "Rotation",
    "On",
    "Off",
    "Status",
    "JPG",
    "PNG",
    "The computer will sleep. Recording stopped.",
    "The computer woke up. Reconnecting camera…",
    "Ready",
    "Camera connected",
    "Camera disconnected",
    "Starting camera",
    "Please wait...",
    "Camera detected",
    "Reconnecting...",
    "Live preview will resume automatically after reconnecting the microscope",
    "Camera unavailable",
    "Allow TARNEL camera access: join the video group or log in directly at this computer.",
    "System is sleeping",
    "The camera will reconnect automatically after wake",
    "Recording saved",
    "Photo saved",
    "Photo saved successfully",
    "Video saved successfully",
    "Recording started",
    "Save folder changed",
    "USB buttons ready",
    "USB buttons disconnected",
    "No supported resolution",
    "No microscope found",
    "Please connect your microscope and click Refresh.",
    "Mobrey / GENERAL - UVC microscope not found.",
    "Stopping recording…",
    "Starting recording…",
    "Cannot create video file: ",
    "Stop",
    "Press Esc to exit fullscreen preview",
    "No frame to save.",
    "Save failed: ",
    "Camera permission required",
    "Allow TARNEL to use the camera: add your user to the video group (sudo usermod -aG video $USER), then "
    "log in again.",
    "Auto / System",
    "Language",
    "Language updated.",
    "Keyboard Shortcuts",
    "Snap Photo",
    "Start / Stop Recording",
    "Open Save Folder",
    "Enter / Exit Fullscreen",
    "Zoom In",
    "Zoom Out",
    "Reset Zoom",
    "Shortcut",
    "Action",
    "File",
    "Exit Fullscreen",
    "Help",
    "Camera unavailable · Retrying...",
    "Camera detected · Reconnecting...",
    "Camera disconnected · Waiting to reconnect...",
    "Device disconnected. Please reconnect the device.",
    "Recording saved. Too little free space to index it: it plays, but seeking may be slow.",
    "Disk space was low. Recording stopped and saved.",
    "Disk space is low. Recording stopped automatically. Available: ",
    "Not enough disk space to start recording. Available: ",
    "Save folder was not writable. Using safe folder: ",
    "Cannot write to save folder: ",
    "Cannot write to selected folder: ",
    "Photo format updated",
    "Cannot create JPEG destination",
    "Cannot write JPEG",
    "Cannot create PNG destination",
    "Cannot write PNG",
    "About TARNEL",
    "Quit TARNEL",
    "Digital Microscope Software",
    "Supports preview, snapshot, video recording",
    "software zoom",
    "OK",
    "Diagnostic report copied",
    "Space",
    "The camera stopped sending pictures.",
    "The camera was disconnected.",
    "Camera error: ",
    "Ctrl + R",
    "Ctrl + F",
    "Camera Controls",
    "Reset to Defaults",
    "No camera",
    "Brightness",
    "Contrast",
    "Saturation",
    "Hue",
    "Gamma",
    "Sharpness",
    "Gain",
    "Backlight Compensation",
    "Automatic White Balance",
    "White Balance Temperature",
    "Auto Exposure",
    "Exposure Time",
    "Dynamic Frame Rate",
    "Power Line Frequency",
    "Continuous Autofocus",
    "Focus",
    "Manual Mode",
    "Auto Mode",
    "Shutter Priority Mode",
    "Aperture Priority Mode",
    "Disabled",
    "Auto",
    "The camera is busy. The value was not changed.",
    "This setting cannot be changed right now.",
    "The camera did not accept this value.",
    "The camera did not respond. The value was not changed.",
};

// Decodes as UTF-8 so keys with ellipses, middle dots or non-Latin letters compare as the same
// characters the table holds.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(L10nTextTable, HoldsExactlyTheInterfaceTextsInOrder)
{
    // The size is asserted first so the loop cannot index past expectedKeys; rows are then
    // compared by position, so a moved or inserted row fails at its index.
    ASSERT_EQ(localizedTextTable.size(), std::size(expectedKeys));
    for (std::size_t i = 0; i < localizedTextTable.size(); ++i)
        EXPECT_STREQ(localizedTextTable[i].english, expectedKeys[i]) << "row " << i;

    // Each key is checked against the set before it is added, so a second row with the same
    // English text is reported as a duplicate.
    QSet<QString> seen;
    for (const LocalizedTextRow &row : localizedTextTable) {
        EXPECT_FALSE(seen.contains(text(row.english))) << "duplicate key " << row.english;
        seen.insert(text(row.english));
    }
}

TEST(L10nTextTable, EveryKeyHasTenWellFormedTranslations)
{
    for (const LocalizedTextRow &row : localizedTextTable) {
        // Columns follow localizedTextLanguages, so the column index names the language shown in
        // each failure message.
        for (std::size_t column = 0; column < localizedTextLanguages.size(); ++column) {
            const char *translation = row.translations[column];
            const auto language = localizedTextLanguages[column];
            // ASSERT stops the test on a null entry before it is decoded.
            ASSERT_NE(translation, nullptr) << row.english << " [" << language << "]";
            // A fresh decoder per string keeps one string's error state from being reported
            // against the next.
            QStringDecoder decode(QStringDecoder::Utf8);
            const QString decoded = decode(QByteArrayView(translation));
            EXPECT_FALSE(decode.hasError()) << row.english << " [" << language << "]";
            EXPECT_FALSE(decoded.trimmed().isEmpty()) << row.english << " [" << language << "]";
            // A replacement character can sit in the source text without any decoding error, so it
            // is searched for separately.
            EXPECT_FALSE(decoded.contains(QChar::ReplacementCharacter))
                << row.english << " [" << language << "]";
            // Keys ending in a colon and a blank are prefixes that callers append a value to, so a
            // trailing blank is expected there; every other translation must have no leading or
            // trailing whitespace.
            if (!text(row.english).endsWith(QLatin1String(": "))) {
                EXPECT_EQ(decoded, decoded.trimmed()) << row.english << " [" << language << "]";
            }
        }
    }
}

// A prefix keeps a separator so the value the caller appends stays apart from it; an
// ellipsis stays the same kind of ellipsis.
TEST(L10nTextTable, TranslationsKeepTheKeysPunctuationRole)
{
    for (const LocalizedTextRow &row : localizedTextTable) {
        const QString key = text(row.english);
        for (std::size_t column = 0; column < localizedTextLanguages.size(); ++column) {
            const QString translation = text(row.translations[column]);
            const auto language = localizedTextLanguages[column];
            if (key.endsWith(QLatin1String(": "))) {
                // Prefix separators by language: ja and zh-Hant end in the full-width colon with
                // no blank, fr in blank, colon, blank, and the rest in colon and blank.
                const bool fullWidth = language == "ja" || language == "zh-Hant";
                const QString separator = fullWidth          ? QStringLiteral("：")
                                          : language == "fr" ? QStringLiteral(" : ")
                                                             : QStringLiteral(": ");
                EXPECT_TRUE(translation.endsWith(separator)) << row.english << " [" << language << "]";
                // Blank, colon, blank also ends with colon and blank, so without this check a
                // French-style separator would pass for the other languages.
                if (language != "fr") {
                    EXPECT_FALSE(translation.endsWith(QLatin1String(" : ")))
                        << row.english << " [" << language << "]";
                }
            } else {
                // A text that is not a prefix must end in neither an ASCII nor a full-width colon,
                // which would make it read like one.
                EXPECT_FALSE(translation.endsWith(QLatin1Char(':')) ||
                             translation.endsWith(QStringLiteral("：")))
                    << row.english << " [" << language << "]";
            }
            // Keys use both the single ellipsis character and three dots, so a translation must
            // end with the same kind as its key.
            if (key.endsWith(QStringLiteral("…"))) {
                EXPECT_TRUE(translation.endsWith(QStringLiteral("…")))
                    << row.english << " [" << language << "]";
            }
            if (key.endsWith(QLatin1String("..."))) {
                EXPECT_TRUE(translation.endsWith(QLatin1String("...")))
                    << row.english << " [" << language << "]";
            }
        }
    }
}

// Names, file types and what a user types (the group name, the command) are never translated.
TEST(L10nTextTable, LiteralsStayAsWritten)
{
    // For the key phrase video group only video must appear in each translation, so the word for
    // group can be translated; the other literals must appear unchanged.
    const struct {
        const char *inKey;
        const char *inEveryTranslation;
    } literals[] = {
        {"TARNEL", "TARNEL"},     {"Mobrey", "Mobrey"},
        {"JPEG", "JPEG"},         {"PNG", "PNG"},
        {"video group", "video"}, {"sudo usermod -aG video $USER", "sudo usermod -aG video $USER"},
    };
    for (const LocalizedTextRow &row : localizedTextTable) {
        for (const auto &literal : literals) {
            if (!text(row.english).contains(QLatin1String(literal.inKey)))
                continue;
            for (std::size_t column = 0; column < localizedTextLanguages.size(); ++column)
                EXPECT_TRUE(
                    text(row.translations[column]).contains(QLatin1String(literal.inEveryTranslation)))
                    << row.english << " [" << localizedTextLanguages[column] << "]";
        }
    }
}

// Instructions and names that belong to another operating system would tell the user
// something untrue here.
TEST(L10nTextTable, NoTextNamesAnotherOperatingSystem)
{
    // Word boundaries around Mac keep longer words containing it from matching; both keys and
    // translations are searched.
    const QRegularExpression foreign(QStringLiteral("\\bMac\\b|macOS|System Settings|Privacy & Security"));
    for (const LocalizedTextRow &row : localizedTextTable) {
        EXPECT_FALSE(text(row.english).contains(foreign)) << row.english;
        for (std::size_t column = 0; column < localizedTextLanguages.size(); ++column)
            EXPECT_FALSE(text(row.translations[column]).contains(foreign))
                << row.english << " [" << localizedTextLanguages[column] << "]";
    }
}

TEST(L10nTextTable, PlatformMessagesAreKeys)
{
    // Each platform message's English text must be a table key; otherwise the lookup finds no row
    // and shows the message in English.
    for (const SourceText &message :
         {platform_texts::cameraPermissionAdvice, platform_texts::cameraAccessHint,
          platform_texts::computerWillSleep, platform_texts::computerWokeUp}) {
        // Comparing through std::string_view compares characters; == on two const char pointers
        // would compare addresses.
        EXPECT_TRUE(
            std::any_of(localizedTextTable.begin(), localizedTextTable.end(),
                        [&](const LocalizedTextRow &r) { return std::string_view(r.english) == message.en; }))
            << message.en;
    }
}

TEST(L10nTextTable, GivenRowsAreUsedExactly)
{
    // Each given row is the English key followed by its translations in column order; the Snap row
    // agrees with the words the localization tests expect for fr, de, ja and ar.
    const char *const rows[][11] = {
        {"Snap", "Foto", "Photo", "Scatta", "Capturar", "Foto", "Foto", "Zdjęcie", "撮影", "لقطة", "拍照"},
        {"Auto / System", "Automatisch / System", "Auto / Système", "Automatico / Sistema",
         "Automático / Sistema", "Auto / Systeem", "Automatiskt / System", "Auto / System", "自動 / システム",
         "تلقائي / النظام", "自動 / 系統"},
        {"USB buttons ready", "USB-Tasten bereit", "Boutons USB prêts", "Pulsanti USB pronti",
         "Botones USB listos", "USB-knoppen gereed", "USB-knappar klara", "Przyciski USB gotowe",
         "USBボタン準備完了", "أزرار USB جاهزة", "USB 按鍵已就緒"},
        {"Language updated.", "Sprache aktualisiert.", "Langue mise à jour.", "Lingua aggiornata.",
         "Idioma actualizado.", "Taal bijgewerkt.", "Språk uppdaterat.", "Język zaktualizowany.",
         "言語を更新しました。", "تم تحديث اللغة.", "語言已更新。"},
    };
    for (const auto &expected : rows) {
        const auto row = std::find_if(
            localizedTextTable.begin(), localizedTextTable.end(),
            [&](const LocalizedTextRow &r) { return std::string_view(r.english) == expected[0]; });
        // ASSERT stops before the end iterator is dereferenced when a key is missing.
        ASSERT_NE(row, localizedTextTable.end()) << expected[0];
        // column + 1 skips the key at the start of each given row.
        for (std::size_t column = 0; column < localizedTextLanguages.size(); ++column)
            EXPECT_STREQ(row->translations[column], expected[column + 1])
                << expected[0] << " [" << localizedTextLanguages[column] << "]";
    }
}

} // namespace
} // namespace tarnel
