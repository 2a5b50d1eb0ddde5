#pragma once
// The two sounds of the window: the confirmation after a photo is saved and the alert beep
// of a refused command. Behind an interface so that tests count them instead of hearing them.
//
// Threads: called on the UI thread; neither call waits for the sound.

#include <memory>

namespace tarnel
{

class SoundEffects
{
  public:
    virtual ~SoundEffects() = default;
    // A short confirmation; silently nothing where the desktop has no sound for it.
    virtual void playConfirmation() = 0;
    // The system alert beep.
    virtual void playAlert() = 0;
};

// The desktop's sounds: the freedesktop sound event "camera-shutter" through libcanberra
// (nothing without a sound server or sound theme) and QApplication::beep().
std::unique_ptr<SoundEffects> makeDesktopSoundEffects();

// Plays nothing; counts the calls.
class SilentSoundEffects final : public SoundEffects
{
  public:
    void playConfirmation() override { ++confirmations; }
    void playAlert() override { ++alerts; }

    int confirmations = 0;
    int alerts = 0;
};

} // namespace tarnel
