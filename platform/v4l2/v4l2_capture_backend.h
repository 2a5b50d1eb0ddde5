#pragma once
// The capture backend that ships: cameras found through udev and described through V4L2,
// captured with mmap streaming. Threads as CaptureBackend states.

#include "app/camera/capture_backend.h"
#include "platform/v4l2/v4l2_capture_stream.h"
#include "platform/v4l2/v4l2_device_io.h"
#include "platform/v4l2/video_node_catalog.h"

#include <functional>
#include <memory>

namespace tarnel
{

class V4l2CaptureBackend final : public CaptureBackend
{
  public:
    // listNodes: where the video nodes come from (udev unless a test says otherwise).
    explicit V4l2CaptureBackend(std::shared_ptr<V4l2DeviceIo> io = systemV4l2DeviceIo(),
                                std::function<std::vector<VideoNode>()> listNodes = listVideoNodes,
                                V4l2StreamOptions streamOptions = {});
    ~V4l2CaptureBackend() override;

    std::vector<CameraDevice> discoverDevices() override;
    void closeDevice() override;
    OpenResult openDevice(const CameraDevice &device) override;
    CaptureResult setFormat(const CameraFormat &format, std::optional<double> frameRate) override;
    bool prepareOutput(FrameSink sink, StreamEndHandler ended = {}) override;
    CaptureResult startStreaming() override;
    void stopStreaming() override;
    bool isStreaming() const override;
    std::unique_ptr<CameraControlDevice> openControls(const CameraDevice &device) override;
    std::string controlStoreGroup(const CameraDevice &device) override;

  private:
    const std::shared_ptr<V4l2DeviceIo> io_;
    const std::function<std::vector<VideoNode>()> listNodes_;
    const V4l2StreamOptions streamOptions_;

    // Session queue only.
    int fd_ = -1;
    V4l2StreamFormat format_;
    std::unique_ptr<V4l2CaptureStream> stream_;
};

std::unique_ptr<CaptureBackend> makeV4l2CaptureBackend();

} // namespace tarnel
