#pragma once
// Whether this user may open the cameras. On Linux there is no permission prompt: access is
// the device nodes' mode and ACLs (the "video" group, logind's seat ACLs). The application
// asks once at launch; a camera node it may not open means the user must be given access.
// Callable from any thread; the answer is computed on each call.

#include <QString>
#include <QStringList>
#include <functional>

namespace tarnel
{

class CameraAccessCheck
{
  public:
    virtual ~CameraAccessCheck() = default;
    // False when at least one camera exists that this user cannot open.
    virtual bool canOpenEveryCamera() const = 0;
};

// Looks at the V4L2 nodes under `deviceFolder` ("/dev" by default) named video<N>.
class V4L2CameraAccessCheck : public CameraAccessCheck
{
  public:
    // 0 when the node may be opened for reading and writing, else an errno. The default asks
    // access(2), which honours mode bits and ACLs without opening (and so waking) the camera.
    using AccessProbe = std::function<int(const QString &path)>;
    static int systemAccessProbe(const QString &path);

    explicit V4L2CameraAccessCheck(QString deviceFolder = QStringLiteral("/dev"),
                                   AccessProbe probe = &V4L2CameraAccessCheck::systemAccessProbe);
    bool canOpenEveryCamera() const override;

    // The nodes this user cannot open for reading and writing (EACCES or EPERM).
    QStringList inaccessibleNodes() const;

  private:
    QString deviceFolder_;
    AccessProbe probe_;
};

class FakeCameraAccessCheck : public CameraAccessCheck
{
  public:
    explicit FakeCameraAccessCheck(bool granted) : granted_(granted) {}
    bool canOpenEveryCamera() const override { return granted_; }

  private:
    bool granted_;
};

} // namespace tarnel
