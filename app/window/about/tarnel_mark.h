#pragma once
// The application's mark as drawn by the program itself: a lens on a blue rounded square in
// the theme's colours. Used wherever the application icon is wanted and none is installed.
// UI thread (paints pixmaps).

#include <QIcon>

namespace tarnel
{

QIcon tarnelMarkIcon();

// The installed application icon when the application has one, else the mark.
QIcon applicationIconOrMark();

} // namespace tarnel
