/*
 * Reads preferences from the INI store and picks the save folders. The folder getters build paths
 * from Qt standard locations, falling back to paths under home, and create them.
 * isWritableOutputDirectory creates a folder and then proves it writable with a probe file.
 * safeOutputURLFromSavedOrDefault runs the saved, default and fallback folders through that test
 * in turn and edits the stored key as it goes. Each preference reader opens a fresh QSettings and
 * maps absent or unknown values to defaults.
 */
#include "app/core/settings.h"

#include "app/core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace tarnel
{

namespace
{

constexpr const char *productFolderName = "TARNEL";
constexpr const char *writeTestPrefix = ".tarnel-write-test-";
constexpr char writeTestContent[] = "TARNEL write test";

// The result of mkpath is ignored: a folder that could not be made fails the later write test
// instead.
QString createdFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// An empty writable location falls back to the given path under the home folder.
QString userFolder(QStandardPaths::StandardLocation location, const QString &homeFallback)
{
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        base = QDir::home().filePath(homeFallback);
    return base;
}

// macOS-style reading of a stored flag: real booleans and numbers as they are, text only
// when it clearly says yes; anything else is the default (false).
bool readFlag(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes"))
        return true;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    return isNumber && number != 0;
}

} // namespace

QString appSupportURL()
{
    const QString base = userFolder(QStandardPaths::GenericDataLocation, QStringLiteral(".local/share"));
    return createdFolder(QDir(base).filePath(productFolderName));
}

QString defaultOutputURL()
{
    const QString base = userFolder(QStandardPaths::PicturesLocation, QStringLiteral("Pictures"));
    return createdFolder(QDir(base).filePath(productFolderName));
}

QString fallbackOutputURL()
{
    return createdFolder(QDir(appSupportURL()).filePath(QStringLiteral("Captures")));
}

bool isWritableOutputDirectory(const QString &folder)
{
    // Relative paths are refused before mkpath could create anything relative to the working
    // directory.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return false;
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return false;
    if (!QDir().mkpath(folder))
        return false;
    return isWritableExistingDirectory(folder);
}

bool isWritableExistingDirectory(const QString &folder)
{
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !QFileInfo(folder).isDir())
        return false;

    // The random upper-case UUID keeps concurrent probes apart. It also matches the write-test
    // pattern that the stale-temporary sweep removes when a probe is left behind.
    const QString probePath =
        QDir(folder).filePath(writeTestPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // Written under a temporary name and renamed, but not synced: the file is removed at once,
    // and a sync could hold up the UI thread for long on a busy or slow drive.
    const QString temporary = probePath + QStringLiteral(".tmp");
    QFile probe(temporary);
    // NewOnly fails when the name already exists, so no existing file is overwritten.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const qint64 size = sizeof writeTestContent - 1;
    const bool written = probe.write(writeTestContent, size) == size && probe.flush();
    probe.close();
    // probe.error() also catches a failure reported only on close. On any failure the temporary is
    // removed and the folder counts as not writable.
    if (!written || probe.error() != QFileDevice::NoError || !QFile::rename(temporary, probePath)) {
        QFile::remove(temporary);
        return false;
    }
    QFile::remove(probePath);
    return true;
}

std::optional<std::int64_t> availableDiskSpaceBytes(const QString &folder, const FreeSpaceProbe &probe)
{
    // mkpath also succeeds for an existing folder. A folder that cannot be made gives unknown,
    // which the recording guard treats as no problem.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    return probe.availableBytes(folder);
}

QString safeOutputURLFromSavedOrDefault()
{
    auto defaults = openSettings();
    const QString saved = defaults->value(outputFolderDefaultsKey).toString();
    if (!saved.isEmpty() && isWritableOutputDirectory(saved))
        return saved;

    const QString preferred = defaultOutputURL();
    if (isWritableOutputDirectory(preferred)) {
        // The default needs no stored entry. Removing the key makes later calls follow
        // defaultOutputURL() again.
        defaults->remove(outputFolderDefaultsKey);
        return preferred;
    }

    const QString fallback = fallbackOutputURL();
    if (isWritableOutputDirectory(fallback))
        defaults->setValue(outputFolderDefaultsKey, fallback);
    // The fallback is returned even when it fails the test. It is then not stored, and
    // ensureOutputFolderReady tests it again itself.
    return fallback;
}

QString savedOutputURL()
{
    return safeOutputURLFromSavedOrDefault();
}

double savedZoomSliderValue()
{
    return 0.0;
}

int savedRotationDegrees()
{
    bool isNumber = false;
    // toInt fails on absent or non-numeric values. Any number other than the four right angles,
    // such as 45 or -90, also gives 0.
    const int degrees = openSettings()->value(rotationDefaultsKey).toInt(&isNumber);
    if (!isNumber)
        return 0;
    switch (degrees) {
    case 0:
    case 90:
    case 180:
    case 270:
        return degrees;
    default:
        return 0;
    }
}

bool savedHorizontalMirror()
{
    return readFlag(openSettings()->value(mirrorDefaultsKey));
}

QString timestampString(const QDateTime &moment)
{
    // The C-locale format keeps the digits ASCII whatever the user's language.
    return moment.toString(QStringLiteral("yyyy-MM-dd-HHmmss-zzz"));
}

QString timestampString()
{
    return timestampString(QDateTime::currentDateTime());
}

QString currentVideoFormatExtension()
{
    const QString stored = openSettings()->value(videoFormatDefaultsKey, QStringLiteral("mov")).toString();
    // Compared case-insensitively, so "MP4" gives mp4. Anything else, including an absent value,
    // gives mov.
    return stored.toLower() == QLatin1String("mp4") ? QStringLiteral("mp4") : QStringLiteral("mov");
}

QString currentPhotoFormatExtension()
{
    const QString stored = openSettings()->value(photoFormatDefaultsKey, QStringLiteral("jpg")).toString();
    return stored.toLower() == QLatin1String("png") ? QStringLiteral("png") : QStringLiteral("jpg");
}

} // namespace tarnel
