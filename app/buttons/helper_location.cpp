/*
 * Picks the helper executable by trying three places in order and reports whether the chosen one
 * may be launched; the two working-directory candidates must also pass the ownership and
 * permission check of isSafeWorkingDirectoryFile.
 */
#include "app/buttons/helper_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

bool ownedByUserOrRootAndPrivate(const struct stat &info)
{
    // Ownership uses the effective user id, and only the group and other write bits disqualify a
    // file or folder.
    const bool owner = info.st_uid == ::geteuid() || info.st_uid == 0;
    return owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool isSafeWorkingDirectoryFile(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat fileInfo {
    };
    struct stat folderInfo {
    };
    // lstat: a symlink could point anywhere, so it is never taken.
    if (::lstat(file.constData(), &fileInfo) != 0 || !S_ISREG(fileInfo.st_mode))
        return false;
    // The folder is followed through symlinks with stat, unlike the file itself.
    if (::stat(folder.constData(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
        return false;
    return ownedByUserOrRootAndPrivate(fileInfo) && ownedByUserOrRootAndPrivate(folderInfo);
}

HelperLocation locateButtonHelper(const QString &executableDirectory, const QString &workingDirectory)
{
    const QString name = QLatin1String(buttonHelperFileName);
    const QString beside = QDir(executableDirectory).filePath(name);
    // An empty folder is skipped because QDir on an empty path names the current directory, which
    // only the checked fallbacks may search.
    if (!executableDirectory.isEmpty() && QFileInfo::exists(beside))
        return {beside, true};
    const QString inBuild = QDir(workingDirectory).filePath(QStringLiteral("build/") + name);
    if (QFileInfo::exists(inBuild) && isSafeWorkingDirectoryFile(inBuild))
        return {inBuild, true};
    const QString here = QDir(workingDirectory).filePath(name);
    // No exists check is needed here: lstat fails for a missing file, so
    // isSafeWorkingDirectoryFile returns false.
    if (isSafeWorkingDirectoryFile(here))
        return {here, true};
    return {QStringLiteral("./") + name, false};
}

HelperLocation locateButtonHelper()
{
    // applicationDirPath() comes from /proc/self/exe, which the kernel gives with every
    // symlink resolved.
    return locateButtonHelper(QCoreApplication::applicationDirPath(), QDir::currentPath());
}

QString findHelperPath()
{
    return locateButtonHelper().path;
}

} // namespace tarnel
