#pragma once
// The translations of the interface texts into the ten languages that are neither English
// nor Simplified Chinese, keyed by the English text exactly as the call sites write it.
// Constant data (constant-initialised, so complete before any code runs); read from any thread.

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

inline constexpr std::size_t localizedTextRowCount = 141;
extern const std::array<LocalizedTextRow, localizedTextRowCount> localizedTextTable;

} // namespace tarnel
