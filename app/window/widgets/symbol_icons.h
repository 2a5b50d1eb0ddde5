#pragma once
// The buttons' symbol images: the freedesktop icon theme's icon when the theme has one, else a
// built-in line drawing of the same meaning in the button's text colour.

#include <QColor>
#include <QIcon>
#include <QString>

namespace tarnel
{

// `symbol` is one of "arrow.clockwise", "camera", "record.circle", "folder",
// "folder.badge.plus", "arrow.up.left.and.arrow.down.right", "arrow.counterclockwise".
QIcon symbolIcon(const QString &symbol, const QColor &tint);

// The built-in drawing alone (used when the theme lacks the icon, and by tests).
QIcon builtInSymbolIcon(const QString &symbol, const QColor &tint);

} // namespace tarnel
