/*
 * Each reader either forwards to a core settings helper or reads one key through openSettings().
 * Each writer sets one key through openSettings(): the language, mirror, rotation or resolution
 * entry.
 */
#include "app/window/settings/window_settings.h"

#include "app/core/settings.h"
#include "app/core/settings_store.h"

namespace tarnel::window_settings
{

bool savedMirror()
{
    return savedHorizontalMirror();
}

int savedRotation()
{
    return savedRotationDegrees();
}

QString savedLanguageCode()
{
    return openSettings()->value(QLatin1String(languageDefaultsKey)).toString();
}

QString outputFolder()
{
    return safeOutputURLFromSavedOrDefault();
}

QString videoExtension()
{
    return currentVideoFormatExtension();
}

QString photoExtension()
{
    return currentPhotoFormatExtension();
}

void storeLanguageCode(const QString &code)
{
    openSettings()->setValue(QLatin1String(languageDefaultsKey), code);
}

void storeMirror(bool on)
{
    openSettings()->setValue(QLatin1String(mirrorDefaultsKey), on);
}

void storeRotation(int degrees)
{
    openSettings()->setValue(QLatin1String(rotationDefaultsKey), degrees);
}

// The resolution is stored in the form resolutionDefaultsValue gives it, not as the struct itself.
void storeResolution(const CameraResolution &resolution)
{
    openSettings()->setValue(QLatin1String(resolutionDefaultsKey), resolutionDefaultsValue(resolution));
}

} // namespace tarnel::window_settings
