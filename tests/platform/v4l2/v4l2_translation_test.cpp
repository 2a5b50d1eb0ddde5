// From what V4L2 and sysfs say to the camera description: formats and frame-rate ranges,
// unique and model ids, the device type, and which nodes are cameras at all.

#include "fake_v4l2_device.h"

#include "platform/v4l2/v4l2_formats.h"
#include "platform/v4l2/video_node_catalog.h"
#include "platform/v4l2/video_node_identity.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

namespace fs = std::filesystem;
using testing::FakeFormat;
using testing::FakeNode;
using testing::FakeV4l2Device;

// Of the four formats the fake lists, only MJPEG and YUYV come out, one entry per usable size.
// Each discrete interval becomes its own single-rate range, so 1001/30000 s gives 30000/1001,
// about 29.97 fps. The stepwise 320x240 span of 1/30 s to 1/5 s becomes one range of 5 to 30 fps.
TEST(V4l2Formats, EnumerationGivesOneEntryPerDecodableFormatAndSize)
{
    FakeNode node;
    node.formats = {
        {V4L2_PIX_FMT_MJPEG,
         {{1920, 1080, {{1, 30}, {1, 15}}},
          {640, 480, {{1, 30}, {0, 0}, {1001, 30000}}},                  // 0/0 from a cheap camera is skipped
          {320, 240, {{1, 30}, {1, 5}}, true}}},                         // stepwise: 5..30
        {V4L2_PIX_FMT_H264, {{1920, 1080, {{1, 30}}}}},                  // not decoded here: left out
        {V4L2_PIX_FMT_YUYV, {{640, 480, {{1, 30}}}, {0, 0, {{1, 30}}}}}, // a zero size is nonsense
        {V4L2_PIX_FMT_JPEG, {{1920, 1080, {{1, 30}}}}}, // the same sizes again under another name
    };
    FakeV4l2Device io;
    io.addNode("/dev/video0", node);
    const int fd = io.open("/dev/video0", 0);

    // The 0/0 interval of 640x480 leaves no range behind, and the 0x0 YUYV size is dropped while
    // its 640x480 sibling stays. The result compares as a whole vector, so the order here, MJPEG
    // sizes first as the fake lists them, is part of what is checked.
    const std::vector<CameraFormat> expected = {
        {PixelFormat::MJPEG, 1920, 1080, {{30, 30}, {15, 15}}},
        {PixelFormat::MJPEG, 640, 480, {{30, 30}, {30000.0 / 1001, 30000.0 / 1001}}},
        {PixelFormat::MJPEG, 320, 240, {{5, 30}}},
        {PixelFormat::YUYV, 640, 480, {{30, 30}}},
    };
    EXPECT_EQ(enumerateFormats(io, fd), expected);
}

TEST(V4l2Formats, StepwiseSizesOfferTheirEndsAndTheCommonSizesOnTheGrid)
{
    FakeNode node;
    // The fields follow the kernel's order: width 160 to 1920 in steps of 16, height 120 to 1080
    // in steps of 8.
    node.formats = {{V4L2_PIX_FMT_YUYV, {}, v4l2_frmsize_stepwise{160, 1920, 16, 120, 1080, 8}}};
    FakeV4l2Device io;
    io.addNode("/dev/video0", node);
    std::vector<std::pair<int, int>> sizes;
    for (const CameraFormat &format : enumerateFormats(io, io.open("/dev/video0", 0)))
        sizes.emplace_back(format.width, format.height);
    // 1920x1080 and 160x120 are the two ends. 1280x720 lies on the grid because 1280-160 = 70*16
    // and 720-120 = 75*8. 640x480 does too, at 30*16 and 45*8. The sizes come largest first, and
    // only these four are expected.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1920, 1080}, {1280, 720}, {640, 480}, {160, 120}}));
}

// The rate is denominator over numerator, so 1/30 s gives 30 fps and 2/1 s gives 0.5 fps. A zero
// on either side yields no rate, and so does 1/4000000000, whose 4e9 fps is refused rather than
// reported.
TEST(V4l2Formats, FrameIntervalsNeverDivideByZero)
{
    struct Case {
        std::uint32_t numerator, denominator;
        std::optional<double> fps;
    };
    const Case cases[] = {
        {1, 30, 30.0},
        {1001, 30000, 30000.0 / 1001},
        {2, 1, 0.5},
        {0, 30, std::nullopt},
        {1, 0, std::nullopt},
        {0, 0, std::nullopt},
        {1, 4000000000u, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(framesPerSecond(c.numerator, c.denominator), c.fps) << c.numerator << "/" << c.denominator;
}

// A sysfs tree: /devices/pci/usb<bus>/<port>/<port>:1.<n>/video4linux/video<m>.
class FakeSysfs
{
  public:
    // Each attribute becomes its own file with a trailing newline, as sysfs shows them. The device
    // folder always sits under the same usb1 path inside the temporary tree, whatever busnum says.
    fs::path usbDevice(const std::string &name, const std::map<std::string, std::string> &attributes)
    {
        const fs::path folder = root() / "devices/pci0000:00/0000:00:14.0/usb1" / name;
        fs::create_directories(folder);
        for (const auto &[key, value] : attributes)
            std::ofstream(folder / key) << value << "\n";
        return folder;
    }
    // Builds <parent>/<interface>/video4linux/<node> with an index file, the layout
    // readVideoNodeIdentity walks up from.
    static fs::path videoNode(const fs::path &parent, const std::string &interface, const std::string &node,
                              int index)
    {
        const fs::path folder = parent / interface / "video4linux" / node;
        fs::create_directories(folder);
        std::ofstream(folder / "index") << index << "\n";
        return folder;
    }
    fs::path root() const { return fs::path(dir_.path().toStdString()); }

  private:
    // QTemporaryDir removes the whole tree when the FakeSysfs goes out of scope, so each test
    // starts empty.
    QTemporaryDir dir_;
};

TEST(VideoNodeIdentity, UsbCamerasAreNamedByPortVendorAndProduct)
{
    FakeSysfs sysfs;
    const auto microscope = sysfs.usbDevice("1-2", {{"busnum", "1"},
                                                    {"devpath", "2"},
                                                    {"idVendor", "1b3f"},
                                                    {"idProduct", "2002"},
                                                    {"removable", "removable"}});
    const auto onHub = sysfs.usbDevice("20-1.4", {{"busnum", "20"},
                                                  {"devpath", "1.4"},
                                                  {"idVendor", "046D"},
                                                  {"idProduct", "0825"},
                                                  {"removable", "unknown"}});
    const auto builtIn = sysfs.usbDevice("1-5", {{"busnum", "1"},
                                                 {"devpath", "5"},
                                                 {"idVendor", "04f2"},
                                                 {"idProduct", "b6dd"},
                                                 {"removable", "fixed"}});

    struct Case {
        fs::path node;
        VideoNodeIdentity expected;
    };
    // The uniqueID is 0x, then the bus as two hex digits, then the devpath digits without dots
    // padded with zeros to six, then vendor and product in lowercase. For example, bus 20 with
    // devpath 1.4 gives 14 140000 046d 0825. The modelID repeats the ids in decimal: 0x1b3f is
    // 6975 and 0x2002 is 8194. A fixed port gives BuiltIn, while removable and unknown both give
    // External.
    const Case cases[] = {
        {FakeSysfs::videoNode(microscope, "1-2:1.0", "video0", 0),
         {"0x012000001b3f2002", "UVC Camera VendorID_6975 ProductID_8194", CameraDeviceType::External}},
        {FakeSysfs::videoNode(onHub, "20-1.4:1.0", "video2", 0),
         {"0x14140000046d0825", "UVC Camera VendorID_1133 ProductID_2085", CameraDeviceType::External}},
        {FakeSysfs::videoNode(builtIn, "1-5:1.0", "video4", 0),
         {"0x0150000004f2b6dd", "UVC Camera VendorID_1266 ProductID_46813", CameraDeviceType::BuiltIn}},
        // A second streaming interface of the microscope: same digits, a suffix after them.
        {FakeSysfs::videoNode(microscope, "1-2:1.2", "video6", 0),
         {"0x012000001b3f2002-2", "UVC Camera VendorID_6975 ProductID_8194", CameraDeviceType::External}},
    };
    // Video1 is a second node under interface 1.0 with index 1; video0's identity above must still
    // come out without a suffix.
    FakeSysfs::videoNode(microscope, "1-2:1.0", "video1", 1); // the UVC metadata node beside video0
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node.string());
        const VideoNodeIdentity identity = readVideoNodeIdentity(c.node, "uvcvideo");
        EXPECT_EQ(identity.uniqueID, c.expected.uniqueID);
        EXPECT_EQ(identity.modelID, c.expected.modelID);
        EXPECT_EQ(identity.deviceType, c.expected.deviceType);
    }
}

TEST(VideoNodeIdentity, NonUsbCamerasAreNamedByTheirSysfsPath)
{
    const VideoNodeIdentity identity =
        readVideoNodeIdentity("/sys/devices/platform/vivid.0/video4linux/video3", "vivid");
    // Outside USB the identity comes from the path after /sys/devices/ and from the driver name,
    // and the type falls back to BuiltIn.
    EXPECT_EQ(identity.uniqueID, "v4l2:platform/vivid.0/video4linux/video3");
    EXPECT_EQ(identity.modelID, "V4L2 vivid");
    EXPECT_EQ(identity.deviceType, CameraDeviceType::BuiltIn);
}

TEST(VideoNodeCatalog, OnlyStreamingCaptureNodesAreCameras)
{
    FakeSysfs sysfs;
    const auto usb = sysfs.usbDevice("1-2", {{"busnum", "1"},
                                             {"devpath", "2"},
                                             {"idVendor", "1b3f"},
                                             {"idProduct", "2002"},
                                             {"removable", "removable"}});
    FakeNode capture;
    capture.formats = {{V4L2_PIX_FMT_MJPEG, {{640, 480, {{1, 30}}}}}};
    // The copies keep the same formats, so only the capability bits decide why these nodes are
    // refused.
    FakeNode metadata = capture;
    metadata.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    FakeNode readOnly = capture;
    readOnly.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE;
    FakeV4l2Device io;
    io.addNode("/dev/video0", capture);
    io.addNode("/dev/video1", metadata);
    io.addNode("/dev/video2", readOnly);

    const auto device =
        describeVideoNode(io, {"/dev/video0", FakeSysfs::videoNode(usb, "1-2:1.0", "video0", 0)});
    ASSERT_TRUE(device);
    EXPECT_EQ(device->localizedName, "GENERAL - UVC");
    EXPECT_EQ(device->uniqueID, "0x012000001b3f2002");
    EXPECT_EQ(device->devicePath, "/dev/video0");
    EXPECT_EQ(device->formats, (std::vector<CameraFormat>{{PixelFormat::MJPEG, 640, 480, {{30, 30}}}}));

    // A node that offers only metadata capture is no camera, nor is one that can capture video but
    // not stream.
    EXPECT_FALSE(describeVideoNode(io, {"/dev/video1", FakeSysfs::videoNode(usb, "1-2:1.0", "video1", 1)}));
    EXPECT_FALSE(describeVideoNode(io, {"/dev/video2", "/sys/devices/x/video4linux/video2"}));
    // Video9 was never added to the fake, so opening it fails and the node is refused too.
    EXPECT_FALSE(describeVideoNode(io, {"/dev/video9", "/sys/devices/x/video4linux/video9"}));
    // Every descriptor opened during the four calls, the refused ones included, has to be closed
    // again.
    EXPECT_EQ(io.openDescriptors(), 0);
}

TEST(VideoNodeCatalog, UvcCardNamesLoseTheirRepeatedProduct)
{
    // A card of the form X: X collapses to X. The halves of HD Webcam: HD Webcam IR differ, so
    // that card stays whole, and a bare separator leaves an empty name.
    const std::pair<const char *, const char *> cases[] = {
        {"GENERAL - UVC: GENERAL - UVC", "GENERAL - UVC"},
        {"HD Webcam: HD Webcam IR", "HD Webcam: HD Webcam IR"},
        {"vivid", "vivid"},
        {": ", ""},
    };
    for (const auto &[card, name] : cases)
        EXPECT_EQ(cameraNameFromCard(card), name) << card;
}

} // namespace
} // namespace tarnel
