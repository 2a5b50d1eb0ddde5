#pragma once
// Sizes of the main window and its control column, in logical pixels.

namespace tarnel::layout
{

inline constexpr int windowWidth = 1260;
inline constexpr int windowHeight = 780;
inline constexpr int minimumWindowWidth = 1060;
inline constexpr int minimumWindowHeight = 680;
inline constexpr int controlColumnWidth = 316;
inline constexpr int cardWidth = 310;
inline constexpr int cardContentWidth = 290;
inline constexpr int halfRowWidth = 141;
inline constexpr int controlHeight = 22;

} // namespace tarnel::layout
