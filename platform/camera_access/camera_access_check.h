#pragma once
// Whether this user may open the cameras. On Linux there is no permission prompt: access is
// the device nodes' mode and ACLs (the "video" group, logind's seat ACLs). The application
// asks once at launch; a camera node it may not open means the user must be given access.
// Callable from any thread; the answer is computed on each call.

#include <QString>
#include <QStringList>

namespace tarnel {

class CameraAccessCheck {
public:
    virtual ~CameraAccessCheck() = default;
    // False when at least one camera exists that this user cannot open.
    virtual bool canOpenEveryCamera() const = 0;
};

// Looks at the V4L2 nodes under `deviceFolder` ("/dev" by default) named video<N>.
class V4L2CameraAccessCheck : public CameraAccessCheck {
public:
    explicit V4L2CameraAccessCheck(QString deviceFolder = QStringLiteral("/dev"));
    bool canOpenEveryCamera() const override;

    // The nodes this user cannot open for reading and writing (EACCES or EPERM).
    QStringList inaccessibleNodes() const;

private:
    QString deviceFolder_;
};

class FakeCameraAccessCheck : public CameraAccessCheck {
public:
    explicit FakeCameraAccessCheck(bool granted) : granted_(granted) {}
    bool canOpenEveryCamera() const override { return granted_; }

private:
    bool granted_;
};

}  // namespace tarnel
