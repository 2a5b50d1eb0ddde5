/*
 * Checks that interfacesFromConfigDescriptor turns a libusb configuration descriptor into
 * ProbeInterface records. Two helpers fill only the libusb descriptor fields the survey reads and
 * leave every other field zero, and the test assembles a four-interface configuration from local
 * arrays that the descriptors point into. The survey keeps setting 0 of each interface that has
 * one, with its class codes and endpoints, so endpoints of other alternate settings never show up.
 */
#include "tools/probes/photo/libusb_descriptor_survey.h"

#include <gtest/gtest.h>

namespace tarnel::probes
{
namespace
{

// Value initialisation zeroes every field the four assignments below leave untouched.
libusb_endpoint_descriptor endpoint(std::uint8_t address, std::uint8_t attributes, std::uint16_t maxPacket,
                                    std::uint8_t interval)
{
    libusb_endpoint_descriptor descriptor{};
    descriptor.bEndpointAddress = address;
    descriptor.bmAttributes = attributes;
    descriptor.wMaxPacketSize = maxPacket;
    descriptor.bInterval = interval;
    return descriptor;
}

// Every setting gets protocol 0x01; endpoint points into the caller's array, which must outlive
// any use of the descriptor.
libusb_interface_descriptor setting(std::uint8_t number, std::uint8_t alternate, std::uint8_t interfaceClass,
                                    std::uint8_t subclass, const libusb_endpoint_descriptor *endpoints,
                                    std::uint8_t count)
{
    libusb_interface_descriptor descriptor{};
    descriptor.bInterfaceNumber = number;
    descriptor.bAlternateSetting = alternate;
    descriptor.bInterfaceClass = interfaceClass;
    descriptor.bInterfaceSubClass = subclass;
    descriptor.bInterfaceProtocol = 0x01;
    descriptor.endpoint = endpoints;
    descriptor.bNumEndpoints = count;
    return descriptor;
}

// A UVC camera as cheap microscopes build it: video control with its status endpoint, video streaming
// with a bandwidth-free setting 0 and an isochronous setting 1, and an interface without any setting.
TEST(DescriptorSurvey, TakesSettingZeroOfEveryInterfaceWithItsEndpoints)
{
    const libusb_endpoint_descriptor statusEndpoint[] = {endpoint(0x85, 0x03, 16, 8)};
    const libusb_endpoint_descriptor streamEndpoint[] = {endpoint(0x81, 0x05, 0x1400, 1)};
    const libusb_endpoint_descriptor hidEndpoints[] = {endpoint(0x83, 0x03, 0x1000 | 0x40, 4),
                                                       endpoint(0x04, 0x03, 8, 10)};
    const libusb_interface_descriptor control[] = {setting(0, 0, 0x0E, 0x01, statusEndpoint, 1)};
    const libusb_interface_descriptor streaming[] = {setting(1, 0, 0x0E, 0x02, nullptr, 0),
                                                     setting(1, 1, 0x0E, 0x02, streamEndpoint, 1)};
    const libusb_interface_descriptor hid[] = {setting(3, 0, 0x03, 0x00, hidEndpoints, 2)};
    // The third entry has no settings and drops out, which leaves three records for four
    // interfaces.
    const libusb_interface interfaces[] = {{control, 1}, {streaming, 2}, {nullptr, 0}, {hid, 1}};
    libusb_config_descriptor config{};
    config.bNumInterfaces = 4;
    config.interface = interfaces;

    const std::vector<ProbeInterface> survey = interfacesFromConfigDescriptor(config);
    ASSERT_EQ(survey.size(), 3u);

    EXPECT_EQ(survey[0].number, 0);
    EXPECT_EQ(survey[0].interfaceClass, 0x0E);
    EXPECT_EQ(survey[0].subclass, 0x01);
    EXPECT_EQ(survey[0].protocol, 0x01);
    ASSERT_EQ(survey[0].endpoints.size(), 1u);
    EXPECT_EQ(survey[0].endpoints[0].address, 0x85);
    // Bit 7 of 0x85 marks an IN endpoint and its low bits give number 5; attribute bits 0x03 mean
    // interrupt transfers.
    EXPECT_TRUE(survey[0].endpoints[0].isIn());
    EXPECT_EQ(survey[0].endpoints[0].number(), 5);
    EXPECT_EQ(survey[0].endpoints[0].transferType(), kTransferTypeInterrupt);
    EXPECT_EQ(survey[0].endpoints[0].maxPacket, 16);
    EXPECT_EQ(survey[0].endpoints[0].interval, 8);

    EXPECT_EQ(survey[1].number, 1); // setting 0 has no endpoint; setting 1's isochronous one is not listed
    EXPECT_TRUE(survey[1].endpoints.empty());

    EXPECT_EQ(survey[2].number, 3);
    ASSERT_EQ(survey[2].endpoints.size(), 2u);
    // In USB 2.0, bits 12..11 of wMaxPacketSize count the extra transactions per microframe:
    // 0x1000 sets them to 2, so (1 + 2) times 64 bytes gives 192.
    EXPECT_EQ(survey[2].endpoints[0].maxPacket, 3 * 64); // high bandwidth: three packets per microframe
    EXPECT_FALSE(survey[2].endpoints[1].isIn());
    // 0x04 has bit 7 clear, so it is the OUT endpoint number 4.
    EXPECT_EQ(survey[2].endpoints[1].number(), 4);
}

} // namespace
} // namespace tarnel::probes
