/*
 * Finds the application icon in the icon theme by id, else the bundled SVG.
 */
#include "app/core/application_identity.h"

namespace tarnel
{

QIcon applicationIcon()
{
    static const QString bundled = QStringLiteral(":/tarnel/icons/%1.svg").arg(QLatin1String(applicationId));
    return QIcon::fromTheme(QLatin1String(applicationId), QIcon(bundled));
}

} // namespace tarnel
