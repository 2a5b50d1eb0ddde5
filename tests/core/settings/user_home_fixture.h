#pragma once
// A throw-away user: HOME, the XDG folders and the settings file all live in one temporary
// folder, so tests never touch the real user's files.

#include "app/core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarnel::testing
{

class UserHomeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path("config"));
        openSettings()->clear();
    }

    QString path(const QString &relative) const { return home.filePath(relative); }
    QString picturesFolder() const { return path("Pictures/TARNEL"); }
    QString fallbackFolder() const { return path("data/TARNEL/Captures"); }

    // Puts a regular file where a folder is expected, so nothing can be created below it.
    void placeFile(const QString &relative, const QByteArray &content = "in the way")
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static void store(const char *key, const QVariant &value) { openSettings()->setValue(key, value); }
    static QVariant stored(const char *key) { return openSettings()->value(key); }

    QTemporaryDir home;
};

} // namespace tarnel::testing
