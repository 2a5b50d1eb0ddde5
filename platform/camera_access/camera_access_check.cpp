#include "platform/camera_access/camera_access_check.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <unistd.h>

namespace tarnel {

V4L2CameraAccessCheck::V4L2CameraAccessCheck(QString deviceFolder) : deviceFolder_(std::move(deviceFolder)) {}

bool V4L2CameraAccessCheck::canOpenEveryCamera() const
{
    return inaccessibleNodes().isEmpty();
}

QStringList V4L2CameraAccessCheck::inaccessibleNodes() const
{
    static const QRegularExpression videoNode(QStringLiteral("^video[0-9]+$"));
    QStringList refused;
    const QDir folder(deviceFolder_);
    const QStringList names = folder.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString &name : names) {
        if (!videoNode.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        // access() checks mode bits and ACLs without opening, so no camera is woken up.
        if (::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
            refused.append(folder.filePath(name));
    }
    return refused;
}

}  // namespace tarnel
