/*
 * Provides main() for the window's Qt test classes, which makes each run start from a clean,
 * English, dark-styled application. Before QApplication exists, it points HOME, the XDG config,
 * data and cache folders, and the pictures folder into a new temporary directory. Settings and
 * save folders written by the tests land there and are removed when main returns. LANGUAGE and
 * LC_ALL make the system language English, which is what "Auto / System" resolves to in the tests.
 * The Fusion style and the theme's dark palette are then set before the test object runs under
 * QTest::qExec.
 */
#pragma once
// main() for the window's Qt tests: settings and save folders in a fresh temporary home, the
// offscreen platform, the application's dark style.

#include "app/window/widgets/tarnel_theme.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

// Each variable gets its own subfolder named after it, for example <temp>/XDG_CONFIG_HOME. They
// are all set before QApplication is constructed, so Qt and the tests only ever see the temporary
// paths.
#define TARNEL_WINDOW_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QTemporaryDir home;                                                                                  \
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})              \
            qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());                  \
        qputenv("LANGUAGE", "en");                                                                           \
        qputenv("LC_ALL", "C.UTF-8");                                                                        \
        qputenv("XDG_PICTURES_DIR", (home.path() + QStringLiteral("/Pictures")).toUtf8());                   \
        QApplication app(argc, argv);                                                                        \
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));                             \
        QApplication::setPalette(tarnel::TarnelTheme::darkPalette());                                        \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
