#pragma once
// Small rules of the preview overlays that do not need a widget: the toast accent by kind and
// the text of the black message.

#include <QColor>
#include <QString>

namespace tarnel
{

// "success" green, "record" red, "saving" grey, anything else blue.
QColor toastAccentForKind(const QString &kind);

// The title alone when the subtitle is blank, else title, line feed, subtitle (untrimmed).
QString blackMessageText(const QString &title, const QString &subtitle);

} // namespace tarnel
