/*
 * Implements the capture backend over V4L2. It lists nodes through listNodes_, opens the chosen
 * one into fd_, sets its format, and streams it through a V4l2CaptureStream that uses that same
 * handle. Calls are meant to go openDevice(), setFormat() (optional), prepareOutput(),
 * startStreaming(), then stopStreaming() or closeDevice(). format_ carries what the driver granted
 * from setFormat() to prepareOutput(). Controls and their storage group are reached through
 * separate handles and sysfs, apart from the capture handle.
 */
#include "platform/v4l2/v4l2_capture_backend.h"
#include "platform/v4l2/v4l2_camera_controls.h"

#include "platform/v4l2/v4l2_formats.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>

namespace tarnel
{

namespace
{

CaptureError errnoError(int error)
{
    return {error, std::strerror(error)};
}

} // namespace

V4l2CaptureBackend::V4l2CaptureBackend(std::shared_ptr<V4l2DeviceIo> io,
                                       std::function<std::vector<VideoNode>()> listNodes,
                                       V4l2StreamOptions streamOptions)
    : io_(std::move(io)), listNodes_(std::move(listNodes)), streamOptions_(streamOptions)
{
}

V4l2CaptureBackend::~V4l2CaptureBackend()
{
    closeDevice();
}

std::vector<CameraDevice> V4l2CaptureBackend::discoverDevices()
{
    std::vector<CameraDevice> devices;
    // Nodes that describeVideoNode() cannot describe (none returned) are left out of the list.
    for (const VideoNode &node : listNodes_()) {
        if (auto device = describeVideoNode(*io_, node))
            devices.push_back(std::move(*device));
    }
    return devices;
}

void V4l2CaptureBackend::closeDevice()
{
    // The stream uses fd_, so it goes before the handle is closed.
    stream_.reset(); // stops the capture thread and frees the buffers
    if (fd_ >= 0)
        io_->close(fd_);
    fd_ = -1;
}

OpenResult V4l2CaptureBackend::openDevice(const CameraDevice &device)
{
    closeDevice();
    const int fd = io_->open(device.devicePath.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return {OpenOutcome::Failed, errnoError(errno)};
    v4l2_capability capability{};
    // The ioctl's errno is saved before close() can change it.
    if (io_->ioctl(fd, VIDIOC_QUERYCAP, &capability) < 0) {
        const int error = errno;
        io_->close(fd);
        return {OpenOutcome::Failed, errnoError(error)};
    }
    // A node that opens but cannot stream video capture is Refused, which carries no error, rather
    // than Failed.
    if (!isStreamingCaptureNode(capability.capabilities, capability.device_caps)) {
        io_->close(fd);
        return {OpenOutcome::Refused, {}};
    }
    fd_ = fd;
    // An empty format_ (width 0) tells prepareOutput() that no format has been granted on this
    // handle yet.
    format_ = {};
    return {OpenOutcome::Opened, {}};
}

CaptureResult V4l2CaptureBackend::setFormat(const CameraFormat &format, std::optional<double> frameRate)
{
    // setFormat() needs an open device; without one it gives EBADF.
    if (fd_ < 0)
        return CaptureResult::failure(EBADF, std::strerror(EBADF));
    stream_.reset(); // the format cannot change while buffers exist

    v4l2_format requested{};
    requested.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    requested.fmt.pix.width = std::uint32_t(format.width);
    requested.fmt.pix.height = std::uint32_t(format.height);
    requested.fmt.pix.pixelformat = v4l2FourCC(format.pixelFormat);
    requested.fmt.pix.field = V4L2_FIELD_ANY;
    if (io_->ioctl(fd_, VIDIOC_S_FMT, &requested) < 0) {
        const CaptureError error = errnoError(errno);
        return CaptureResult::failure(error.code, error.description);
    }
    // The driver may adjust what it was asked for; the frames follow its answer.
    const std::optional<PixelFormat> granted = pixelFormatFromFourCC(requested.fmt.pix.pixelformat);
    // A pixel format this code does not know, or a zero size, cannot be turned into frames, so it
    // is reported as EINVAL. format_ then stays as it was.
    if (!granted || requested.fmt.pix.width == 0 || requested.fmt.pix.height == 0)
        return CaptureResult::failure(EINVAL, std::strerror(EINVAL));
    // Holds the driver's answer, not the request. For example, asking for 1920x1080 and being
    // granted 1280x720 gives frames of 1280x720.
    format_.pixelFormat = *granted;
    format_.width = int(requested.fmt.pix.width);
    format_.height = int(requested.fmt.pix.height);
    format_.bytesPerLine = int(requested.fmt.pix.bytesperline);

    if (frameRate && std::isfinite(*frameRate) && *frameRate >= 1) {
        // One frame every 1/F second. Cameras without frame-rate control refuse this; they
        // stream at their own rate, which is no reason to fail the start.
        v4l2_streamparm parameters{};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parameters.parm.capture.timeperframe.numerator = 1;
        // The rate is rounded to whole frames per second. For example, 29.97 becomes timeperframe
        // 1/30.
        parameters.parm.capture.timeperframe.denominator = std::uint32_t(std::lround(*frameRate));
        io_->ioctl(fd_, VIDIOC_S_PARM, &parameters);
    }
    return CaptureResult::success();
}

bool V4l2CaptureBackend::prepareOutput(FrameSink sink, StreamEndHandler ended)
{
    if (fd_ < 0)
        return false;
    stream_.reset();
    // A width of 0 means setFormat() has not succeeded since openDevice().
    if (format_.width == 0) {
        // No format was chosen (the camera lists none for the rate): stream what it has.
        v4l2_format current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (io_->ioctl(fd_, VIDIOC_G_FMT, &current) < 0)
            return false;
        const std::optional<PixelFormat> pixelFormat = pixelFormatFromFourCC(current.fmt.pix.pixelformat);
        if (!pixelFormat)
            return false;
        format_ = {*pixelFormat, int(current.fmt.pix.width), int(current.fmt.pix.height),
                   int(current.fmt.pix.bytesperline)};
    }
    // The stream is kept only once its buffers are mapped. On failure stream_ stays null, and
    // startStreaming() then gives EINVAL.
    auto stream = std::make_unique<V4l2CaptureStream>(io_, fd_, format_, std::move(sink), std::move(ended),
                                                      streamOptions_);
    if (!stream->allocateBuffers())
        return false;
    stream_ = std::move(stream);
    return true;
}

CaptureResult V4l2CaptureBackend::startStreaming()
{
    if (!stream_)
        return CaptureResult::failure(EINVAL, std::strerror(EINVAL));
    return stream_->start();
}

void V4l2CaptureBackend::stopStreaming()
{
    // Stops capture but keeps the buffers, so startStreaming() can run again without
    // prepareOutput().
    if (stream_)
        stream_->stop();
}

std::unique_ptr<CameraControlDevice> V4l2CaptureBackend::openControls(const CameraDevice &device)
{
    // Opens a separate handle, so capture on fd_ is not touched.
    return V4l2CameraControls::open(io_, device.devicePath);
}

std::string V4l2CaptureBackend::controlStoreGroup(const CameraDevice &device)
{
    // The serial number is read from /sys for the node's path. It is empty for a camera without
    // one.
    return cameraControlStoreGroup(device, usbSerialOfVideoNode(device.devicePath));
}

bool V4l2CaptureBackend::isStreaming() const
{
    return stream_ && stream_->isRunning();
}

std::unique_ptr<CaptureBackend> makeV4l2CaptureBackend()
{
    return std::make_unique<V4l2CaptureBackend>();
}

} // namespace tarnel
