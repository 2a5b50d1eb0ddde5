/*
 * Maps a toast kind to a theme accent and builds the black message text from a title and an
 * optional subtitle.
 */
#include "app/window/overlay/preview_overlay_rules.h"

#include "app/window/widgets/tarnel_theme.h"

namespace tarnel
{

QColor toastAccentForKind(const QString &kind)
{
    if (kind == QLatin1String("success"))
        return TarnelTheme::successGreen;
    if (kind == QLatin1String("record"))
        return TarnelTheme::recordRed;
    if (kind == QLatin1String("saving"))
        return TarnelTheme::secondaryText;
    return TarnelTheme::blue;
}

QString blackMessageText(const QString &title, const QString &subtitle)
{
    // A subtitle of only spaces counts as blank, e.g. ("Camera disconnected", "  ") gives the
    // title alone.
    if (subtitle.trimmed().isEmpty())
        return title;
    return title + QLatin1Char('\n') + subtitle;
}

} // namespace tarnel
