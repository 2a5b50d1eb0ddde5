#pragma once
// The translations of the camera controls window's texts (its title and buttons, the names of
// the known image controls and menu items, the messages about refused values), in the same
// form and column order as the main text table, which the lookup reads together with this
// one. Constant data; read from any thread.

#include "app/core/localized_text_table.h"

namespace tarnel
{

inline constexpr std::size_t cameraControlTextRowCount = 29;
extern const std::array<LocalizedTextRow, cameraControlTextRowCount> cameraControlTextTable;

} // namespace tarnel
