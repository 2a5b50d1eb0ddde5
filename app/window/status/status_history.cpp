/*
 * Appends each status text stamped with its local time, then trims from the front so at most
 * capacity (24) lines remain, oldest first.
 */
#include "app/window/status/status_history.h"

namespace tarnel
{

void StatusHistory::record(const QString &text, const QTime &localTime)
{
    entries_.append(QLatin1Char('[') + localTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ") +
                    text);
    while (entries_.size() > capacity)
        entries_.removeFirst();
}

} // namespace tarnel
