/*
 * Holds the simulated camera's eight image controls behind one mutex and checks each write as a
 * driver would. It turns the current values into per-channel gains, contrast, brightness and
 * saturation that the stream applies to BGRX pixels. A write goes through set() or setElsewhere()
 * into setLocked() under the lock, which validates, stores, bumps the generation and recomputes
 * the inactive flags. notify() then compares against a snapshot taken before the write and hands
 * each changed control to every live Listener outside the lock. Each control device owns a
 * Listener that the state keeps only weakly.
 */
#include "platform/simulated/simulated_camera_controls.h"

#include "app/camera/camera_control_catalog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace tarnel
{

namespace
{

// The ids and ranges a UVC microscope of this kind reports.
constexpr std::uint32_t brightnessId = 0x00980900;
constexpr std::uint32_t contrastId = 0x00980901;
constexpr std::uint32_t saturationId = 0x00980902;
constexpr std::uint32_t whiteBalanceAutomaticId = 0x0098090c;
constexpr std::uint32_t powerLineFrequencyId = 0x00980918;
constexpr std::uint32_t whiteBalanceTemperatureId = 0x0098091a;
constexpr std::uint32_t autoExposureId = 0x009a0901;
constexpr std::uint32_t exposureTimeId = 0x009a0902;

constexpr std::int64_t manualExposure = 1;
constexpr std::int64_t neutralTemperature = 4600; // the pattern's colours look right here
constexpr std::int64_t neutralExposure = 156;     // in 100 µs, as UVC counts

CameraControlInfo makeControl(std::uint32_t id, const char *name, CameraControlType type,
                              std::int64_t minimum, std::int64_t maximum, std::int64_t step,
                              std::int64_t defaultValue, std::vector<CameraControlMenuItem> menu = {})
{
    CameraControlInfo control;
    control.id = id;
    control.name = name;
    control.key = cameraControlKey(name);
    control.type = type;
    control.minimum = minimum;
    control.maximum = maximum;
    control.step = step;
    control.defaultValue = defaultValue;
    control.value = defaultValue;
    control.menuItems = std::move(menu);
    return control;
}

CameraControlChange changeOf(const CameraControlInfo &control)
{
    return {control.id,           control.value,    control.minimum,  control.maximum, control.step,
            control.defaultValue, control.inactive, control.readOnly, control.disabled};
}

// Returns a pointer into the vector, valid while the vector is not changed.
const CameraControlInfo *findControl(const std::vector<CameraControlInfo> &controls, std::uint32_t id)
{
    for (const auto &control : controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

std::int64_t valueOf(const std::vector<CameraControlInfo> &controls, std::uint32_t id)
{
    const CameraControlInfo *control = findControl(controls, id);
    return control ? control->value : 0;
}

} // namespace

bool SimulatedImageAdjustment::isNeutral() const
{
    return brightness == 0 && contrast == 32 && saturation == 64 && redGain == 1.0 && greenGain == 1.0 &&
           blueGain == 1.0;
}

void applySimulatedImageAdjustment(std::vector<std::uint8_t> &bgrx,
                                   const SimulatedImageAdjustment &adjustment)
{
    if (adjustment.isNeutral())
        return;
    // One table per channel for gain, contrast and brightness; saturation mixes with the luma.
    std::array<std::array<std::uint8_t, 256>, 3> tables;
    const double gains[3] = {adjustment.blueGain, adjustment.greenGain, adjustment.redGain};
    // Each entry applies the gain, then contrast around 128, then brightness, rounded and clamped.
    // With gain 1, contrast 64 and brightness 0, input 100 maps to (100-128)*2+128 = 72, and input
    // 200 to 272, clamped to 255.
    for (int channel = 0; channel < 3; ++channel) {
        for (int in = 0; in < 256; ++in) {
            const double exposed = in * gains[channel];
            const double out = (exposed - 128.0) * adjustment.contrast / 32.0 + 128.0 + adjustment.brightness;
            tables[channel][in] = std::uint8_t(std::clamp(std::lround(out), 0L, 255L));
        }
    }
    const int saturation = adjustment.saturation;
    // Steps over whole 4-byte pixels; a trailing 1 to 3 bytes are left as they are, and the X byte
    // is never touched.
    for (std::size_t i = 0; i + 3 < bgrx.size(); i += 4) {
        int b = tables[0][bgrx[i]], g = tables[1][bgrx[i + 1]], r = tables[2][bgrx[i + 2]];
        if (saturation != 64) {
            // Integer luma with weights summing to 256: b=100, g=150, r=200 gives 40800>>8 = 159.
            // Saturation 128 then yields b=41, g=141, r=241, while saturation 0 makes all three
            // 159.
            const int luma = (b * 29 + g * 150 + r * 77) >> 8;
            b = std::clamp(luma + (b - luma) * saturation / 64, 0, 255);
            g = std::clamp(luma + (g - luma) * saturation / 64, 0, 255);
            r = std::clamp(luma + (r - luma) * saturation / 64, 0, 255);
        }
        bgrx[i] = std::uint8_t(b), bgrx[i + 1] = std::uint8_t(g), bgrx[i + 2] = std::uint8_t(r);
    }
}

// Hands changes to one device's handler; delivering_ counts calls in progress so setHandler() can
// wait them out.
class SimulatedControlState::Listener
{
  public:
    void setHandler(CameraControlDevice::ChangeHandler handler)
    {
        std::unique_lock lock(mutex_);
        handler_ = std::move(handler);
        // Waits until no delivery is in flight, so once setHandler({}) returns the old handler is
        // neither running nor called again.
        idle_.wait(lock, [this] { return delivering_ == 0; });
    }

    void deliver(const CameraControlChange &change)
    {
        CameraControlDevice::ChangeHandler handler;
        {
            std::lock_guard lock(mutex_);
            if (!handler_)
                return;
            // Called outside the lock, so the handler may itself change controls and be delivered
            // to again.
            handler = handler_;
            ++delivering_;
        }
        handler(change);
        std::lock_guard lock(mutex_);
        --delivering_;
        idle_.notify_all();
    }

  private:
    std::mutex mutex_; // guards handler_, delivering_
    std::condition_variable idle_;
    CameraControlDevice::ChangeHandler handler_;
    int delivering_ = 0;
};

SimulatedControlState::SimulatedControlState()
{
    using T = CameraControlType;
    // Automatic white balance and exposure are on by default, so the temperature and exposure time
    // start inactive. The Auto Exposure range is 0 to 3, but its menu offers only 1 and 3, so 0
    // and 2 are refused.
    controls_ = {
        makeControl(brightnessId, "Brightness", T::Integer, -64, 64, 1, 0),
        makeControl(contrastId, "Contrast", T::Integer, 0, 64, 1, 32),
        makeControl(saturationId, "Saturation", T::Integer, 0, 128, 1, 64),
        makeControl(whiteBalanceAutomaticId, "White Balance, Automatic", T::Boolean, 0, 1, 1, 1),
        makeControl(powerLineFrequencyId, "Power Line Frequency", T::Menu, 0, 2, 1, 1,
                    {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}}),
        makeControl(whiteBalanceTemperatureId, "White Balance Temperature", T::Integer, 2800, 6500, 10,
                    neutralTemperature),
        makeControl(autoExposureId, "Auto Exposure", T::Menu, 0, 3, 1, 3,
                    {{1, "Manual Mode"}, {3, "Aperture Priority Mode"}}),
        makeControl(exposureTimeId, "Exposure Time, Absolute", T::Integer, 3, 2047, 1, neutralExposure),
    };
    updateInactive();
}

std::vector<CameraControlInfo> SimulatedControlState::controls() const
{
    std::lock_guard lock(mutex_);
    return controls_;
}

void SimulatedControlState::updateInactive()
{
    // Manual white balance is 0; manual exposure is menu value 1, so 3 or any other value counts
    // as automatic.
    const bool automaticWhiteBalance = valueOf(controls_, whiteBalanceAutomaticId) != 0;
    const bool automaticExposure = valueOf(controls_, autoExposureId) != manualExposure;
    for (auto &control : controls_) {
        if (control.id == whiteBalanceTemperatureId)
            control.inactive = automaticWhiteBalance;
        if (control.id == exposureTimeId)
            control.inactive = automaticExposure;
    }
}

CameraControlSetResult SimulatedControlState::setLocked(std::size_t index, std::int64_t value)
{
    CameraControlInfo &control = controls_[index];
    // A pending refusal is consumed by the next set of any control, before the inactive and range
    // checks.
    if (refuseNext_) {
        const int error = std::exchange(refuseNext_, 0);
        return {cameraControlErrorFromErrno(error), error};
    }
    if (control.inactive)
        return {CameraControlError::Denied, EACCES};
    // A menu control accepts only listed values; a control without a menu takes anything within
    // range.
    const bool offered =
        control.menuItems.empty() || std::any_of(control.menuItems.begin(), control.menuItems.end(),
                                                 [&](const auto &item) { return item.value == value; });
    if (value < control.minimum || value > control.maximum || !offered)
        return {CameraControlError::OutOfRange, ERANGE};
    control.value = fitCameraControlValue(control, value);
    // Bumped on each accepted set, even one that stores the value already held, so cached frames
    // count as stale.
    ++generation_;
    // Switching an automatic mode flips the dependent control's inactive flag, which notify() then
    // reports as a change of that control too.
    updateInactive();
    return {};
}

CameraControlSetResult SimulatedControlState::set(std::uint32_t id, std::int64_t value)
{
    std::vector<CameraControlInfo> before;
    // Stays OutOfRange with EINVAL when no control has the id.
    CameraControlSetResult result{CameraControlError::OutOfRange, EINVAL};
    {
        std::lock_guard lock(mutex_);
        before = controls_;
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            if (controls_[i].id == id)
                result = setLocked(i, value);
        }
    }
    notify(before);
    return result;
}

bool SimulatedControlState::setElsewhere(const std::string &key, std::int64_t value)
{
    std::vector<CameraControlInfo> before;
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        before = controls_;
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            // Same checks as set(), so a pending refuseNextSet refuses this too; an unknown key
            // returns false.
            if (controls_[i].key == key)
                done = setLocked(i, value).ok();
        }
    }
    notify(before);
    return done;
}

void SimulatedControlState::refuseNextSet(int error)
{
    std::lock_guard lock(mutex_);
    refuseNext_ = error;
}

void SimulatedControlState::notify(const std::vector<CameraControlInfo> &before)
{
    std::vector<CameraControlChange> changes;
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(mutex_);
        // Pairs by index, which holds because controls_ keeps the order set in the constructor.
        for (std::size_t i = 0; i < controls_.size() && i < before.size(); ++i) {
            if (!(controls_[i] == before[i]))
                changes.push_back(changeOf(controls_[i]));
        }
        std::erase_if(listeners_, [](const auto &weak) { return weak.expired(); });
        for (const auto &weak : listeners_) {
            if (auto listener = weak.lock())
                listeners.push_back(std::move(listener));
        }
    }
    // Runs without the state's lock, on the caller's thread; each listener receives every change
    // in control order.
    for (const auto &listener : listeners) {
        for (const auto &change : changes)
            listener->deliver(change);
    }
}

void SimulatedControlState::addListener(const std::shared_ptr<Listener> &listener)
{
    std::lock_guard lock(mutex_);
    listeners_.push_back(listener);
}

SimulatedImageAdjustment SimulatedControlState::adjustment() const
{
    std::lock_guard lock(mutex_);
    SimulatedImageAdjustment adjustment;
    adjustment.brightness = int(valueOf(controls_, brightnessId));
    adjustment.contrast = int(valueOf(controls_, contrastId));
    adjustment.saturation = int(valueOf(controls_, saturationId));
    if (valueOf(controls_, whiteBalanceAutomaticId) == 0) {
        // A camera balanced for warmer light than there is boosts blue, and the other way round.
        const double ratio = double(valueOf(controls_, whiteBalanceTemperatureId)) / neutralTemperature;
        // At 5750 the ratio is 1.25, so red gain is about 1.20 and blue about 0.84; at 4600 both
        // stay 1.
        adjustment.redGain = std::pow(ratio, 0.8);
        adjustment.blueGain = std::pow(1.0 / ratio, 0.8);
    }
    if (valueOf(controls_, autoExposureId) == manualExposure) {
        // Exposure time over 156 scales all three gains: 312 doubles them, while 3 and 2047 hit
        // the 0.05 and 6.0 limits.
        const double gain =
            std::clamp(double(valueOf(controls_, exposureTimeId)) / neutralExposure, 0.05, 6.0);
        adjustment.redGain *= gain, adjustment.greenGain *= gain, adjustment.blueGain *= gain;
    }
    return adjustment;
}

std::uint64_t SimulatedControlState::generation() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

namespace
{

// Each device registers its own Listener with the shared state, so several devices on one state
// all see every change.
class SimulatedControlDevice final : public CameraControlDevice
{
  public:
    explicit SimulatedControlDevice(std::shared_ptr<SimulatedControlState> state)
        : state_(std::move(state)), listener_(std::make_shared<SimulatedControlState::Listener>())
    {
        state_->addListener(listener_);
    }
    // Clearing the handler waits for any delivery in progress, so none reaches the handler after
    // destruction.
    ~SimulatedControlDevice() override { listener_->setHandler({}); }

    std::vector<CameraControlInfo> queryControls() override { return state_->controls(); }
    CameraControlSetResult setControl(std::uint32_t id, std::int64_t value) override
    {
        return state_->set(id, value);
    }
    void setChangeHandler(ChangeHandler handler) override { listener_->setHandler(std::move(handler)); }

  private:
    const std::shared_ptr<SimulatedControlState> state_;
    const std::shared_ptr<SimulatedControlState::Listener> listener_;
};

} // namespace

std::unique_ptr<CameraControlDevice> makeSimulatedControlDevice(std::shared_ptr<SimulatedControlState> state)
{
    if (!state)
        return nullptr;
    return std::make_unique<SimulatedControlDevice>(std::move(state));
}

} // namespace tarnel
