#include "platform/sound/sound_effects.h"

#include "app/camera/serial_queue.h"

#include <QApplication>
#include <canberra.h>

namespace tarnel
{
namespace
{

// libcanberra may take a moment to find (or fail to find) a sound server the first time, so
// the context lives on a queue of its own and the UI thread only posts to it.
class CanberraSoundEffects final : public SoundEffects
{
  public:
    ~CanberraSoundEffects() override
    {
        queue_.post([this] {
            if (context_)
                ca_context_destroy(context_);
            context_ = nullptr;
        });
        queue_.drain();
    }

    void playConfirmation() override
    {
        queue_.post([this] {
            if (!context_ && !failed_)
                failed_ = ca_context_create(&context_) != CA_SUCCESS;
            if (!context_)
                return;
            // Errors (no server, no theme, no such sound) mean no sound, which is fine.
            ca_context_play(context_, 0, CA_PROP_EVENT_ID, "camera-shutter", CA_PROP_EVENT_DESCRIPTION,
                            "Photo saved", nullptr);
        });
    }

    void playAlert() override { QApplication::beep(); }

  private:
    ca_context *context_ = nullptr; // queue only
    bool failed_ = false;           // queue only
    SerialQueue queue_{"org.tarnel.TarnelMac.sound"};
};

} // namespace

std::unique_ptr<SoundEffects> makeDesktopSoundEffects()
{
    return std::make_unique<CanberraSoundEffects>();
}

} // namespace tarnel
