#pragma once
// A message for the user kept in both source languages, plus a value appended after the
// looked-up prefix (a path, a byte count), so that it can be shown in whatever language is
// current when it is shown.

#include "app/core/localization.h"

#include <QString>

namespace tarnel
{

struct UserMessage {
    QString zh;
    QString en;
    QString detail; // appended as it is, after the localized text

    QString text() const { return localized(zh, en) + detail; }
    bool operator==(const UserMessage &) const = default;
};

} // namespace tarnel
