#pragma once
// Who the application is to the desktop: the id that names its desktop entry, icon and metainfo
// (and the window's app id on Wayland), and the icon its windows show. Call from the UI thread.

#include <QIcon>
#include <QString>

namespace tarnel
{

// Reverse-DNS id shared by the desktop entry (ID.desktop), the icon theme name, the AppStream
// metainfo and the camera queue names.
inline constexpr char applicationId[] = "org.tarnel.TarnelMac";

// The icon of the installed package (through the icon theme, so a user's theme may restyle it),
// or the same drawing compiled into the program when run from a build tree.
QIcon applicationIcon();

} // namespace tarnel
