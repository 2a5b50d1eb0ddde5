#pragma once
// The preferences the main window reads and writes, in one place. Kept apart from the camera
// engine's headers so the window's files need only this small surface of the settings.
// UI thread.

#include "app/camera/camera_resolution.h"

#include <QString>

namespace tarnel::window_settings
{

bool savedMirror();
int savedRotation();
QString savedLanguageCode(); // empty when none is saved
QString outputFolder();      // the usable save folder, created if needed
QString videoExtension();    // "mov" or "mp4"
QString photoExtension();    // "jpg" or "png"

void storeLanguageCode(const QString &code);
void storeMirror(bool on);
void storeRotation(int degrees);
void storeResolution(const CameraResolution &resolution);

} // namespace tarnel::window_settings
