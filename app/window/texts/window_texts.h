#pragma once
// The Simplified Chinese texts of the window's fixed control labels, keyed by their English
// text, so a label can be looked up again after a change of language.

#include <QString>

namespace tarnel
{

// The Chinese text for an English control label; the English text itself when none is listed.
QString chineseTextFor(const QString &english);

// localized() of a control label given in English.
QString localizedUiText(const QString &english);

} // namespace tarnel
