#pragma once
// The routes by which the zoom poll reads the two bytes of control selector 2 of entity 5: a raw
// UVC GET_CUR request when no kernel driver holds the video-control interface, otherwise through
// the uvcvideo driver on the device's V4L2 node, as the entity's kind allows.

#include "tools/buttons/usb_transport.h"
#include "tools/buttons/uvc_driver.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tarnel::buttons
{

struct ZoomReading {
    PlatformCode code = tool::kCodeSuccess;
    std::array<std::uint8_t, 2> bytes{0, 0};
};

// Used by the polling thread only.
class ZoomControlSource
{
  public:
    virtual ~ZoomControlSource() = default;
    virtual ZoomReading read() = 0;
};

constexpr std::uint8_t kZoomEntityId = 5;
constexpr std::uint8_t kZoomControlSelector = 2;
constexpr std::uint8_t kVideoControlInterfaceNumber = 0; // the low byte of the request's wIndex
constexpr int kControlRequestTimeoutMs = 1000;

// GET_CUR (0xA1, 0x81, 0x0200, 0x0500, 2 bytes) on the default control pipe.
class RawUsbZoomControl final : public ZoomControlSource
{
  public:
    explicit RawUsbZoomControl(UsbDevice &device) : device_(device) {}
    ZoomReading read() override;

  private:
    UsbDevice &device_;
};

// UVCIOC_CTRL_QUERY GET_CUR of unit 5, selector 2, two bytes.
class DriverExtensionUnitZoomControl final : public ZoomControlSource
{
  public:
    explicit DriverExtensionUnitZoomControl(std::unique_ptr<UvcControlNode> node) : node_(std::move(node)) {}
    ZoomReading read() override;

  private:
    std::unique_ptr<UvcControlNode> node_;
};

// Processing-unit selector 2 is brightness to the driver; its two low bytes, little-endian.
class DriverBrightnessZoomControl final : public ZoomControlSource
{
  public:
    explicit DriverBrightnessZoomControl(std::unique_ptr<UvcControlNode> node) : node_(std::move(node)) {}
    ZoomReading read() override;

  private:
    std::unique_ptr<UvcControlNode> node_;
};

struct ZoomControlChoice {
    std::unique_ptr<ZoomControlSource> source;
    std::vector<std::string> statusTexts; // which route polls, and its caveats
};

// Asks whether a kernel driver holds the video-control interface (not the error of a failed
// request) and picks the route accordingly. Always yields a source.
ZoomControlChoice chooseZoomControl(UsbDevice &device, UvcDriver &driver);

} // namespace tarnel::buttons
