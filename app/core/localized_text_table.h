#pragma once
// The translations of the interface texts into the ten languages that are neither English
// nor Simplified Chinese, keyed by the English text exactly as the call sites write it.
// Constant data, compiled in and complete before anything runs; read from any thread.

#include <array>
#include <cstddef>
#include <string_view>

namespace tarnel
{

// The table's columns, in order.
inline constexpr std::array<std::string_view, 10> localizedTextLanguages{"de", "fr", "it", "es", "nl",
                                                                         "sv", "pl", "ja", "ar", "zh-Hant"};

struct LocalizedTextRow {
    const char *english;
    std::array<const char *, localizedTextLanguages.size()> translations; // UTF-8
};

inline constexpr std::size_t localizedTextRowCount = 107;
extern const std::array<LocalizedTextRow, localizedTextRowCount> localizedTextTable;

// The column of a language code, or -1 when the table has none for it.
constexpr int localizedTextColumn(std::string_view code)
{
    for (std::size_t i = 0; i < localizedTextLanguages.size(); ++i) {
        if (localizedTextLanguages[i] == code)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace tarnel
