#pragma once
// The user-defaults store: one INI file under the XDG config folder
// (~/.config/TARNEL/TARNEL.ini). QSettings objects are cheap and share one cache per file,
// so every reader opens its own, on whatever thread it runs; tests redirect the folder with
// QSettings::setPath or XDG_CONFIG_HOME.

#include <QSettings>
#include <memory>

namespace tarnel
{

inline constexpr const char *settingsOrganization = "TARNEL";
inline constexpr const char *settingsApplication = "TARNEL";

inline std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, settingsOrganization,
                                       settingsApplication);
}

} // namespace tarnel
