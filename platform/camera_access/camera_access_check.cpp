/*
 * Lists the video<N> nodes in a device folder and asks a probe about each, by default access(2)
 * for read and write. Only EACCES and EPERM count as refused, and canOpenEveryCamera is true when
 * no node is refused.
 */
#include "platform/camera_access/camera_access_check.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <unistd.h>

namespace tarnel
{

int V4L2CameraAccessCheck::systemAccessProbe(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0 ? 0 : errno;
}

V4L2CameraAccessCheck::V4L2CameraAccessCheck(QString deviceFolder, AccessProbe probe)
    : deviceFolder_(std::move(deviceFolder)), probe_(std::move(probe))
{
}

bool V4L2CameraAccessCheck::canOpenEveryCamera() const
{
    return inaccessibleNodes().isEmpty();
}

QStringList V4L2CameraAccessCheck::inaccessibleNodes() const
{
    static const QRegularExpression videoNode(QStringLiteral("^video[0-9]+$"));
    QStringList refused;
    const QDir folder(deviceFolder_);
    // QDir::System lets the device nodes into the listing.
    const QStringList names = folder.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString &name : names) {
        if (!videoNode.match(name).hasMatch())
            continue;
        const QString path = folder.filePath(name);
        const int error = probe_(path);
        // Other errors, such as ENOENT for a node removed meanwhile, do not count as refused.
        if (error == EACCES || error == EPERM)
            refused.append(path);
    }
    return refused;
}

} // namespace tarnel
