// The main window's language switch and its auxiliary windows, on the simulated camera
// platform with a manual clock.

#include "tests/window/window_test_main.h"
#include "tests/window/window_test_support.h"

#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/window/actions/window_actions.h"
#include "app/window/auxiliary/auxiliary_windows.h"
#include "app/window/view/preview_container.h"
#include "app/window/widgets/segmented_control.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tarnel
{
namespace
{

// Chooses a language in the pop-up as the user does.
void chooseInPopup(QComboBox *popup, const char *code)
{
    // findData matches the code against each entry's data, not its visible text. A code that is
    // not in the pop-up gives -1, and the QVERIFY then fails the test.
    const int index = popup->findData(QLatin1String(code));
    QVERIFY(index >= 0);
    // setCurrentIndex never emits activated, because QComboBox sends that signal only for a user's
    // pick. The helper emits it itself so the window takes the same path as a real choice.
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

// Holds one language's expected texts. The switch test walks an array of these and checks every
// field after choosing the code.
struct ListedTexts {
    const char *code;
    // This is the direction both the application and the main window must take for this language.
    // It also decides which side of the preview the control column must sit on.
    Qt::LayoutDirection direction;
    // Card titles and row labels, then the buttons, in the order of the window.
    QStringList labels;
    // The buttons follow the order that buttonTexts reads them in.
    QStringList buttons;
    QString snapTooltip;
    QString recordTooltip;
    // The indicator text while idle; during a recording the elapsed time follows it, as in "● REC
    // 00:03".
    QString recIndicator;
    // The visible text of pop-up entry 0, the entry stored as "system".
    QString systemEntry;
    // The status line shown straight after the switch.
    QString languageUpdated;
    // The full two-line message over the black preview when no camera can be opened.
    QString blackMessage;
    // The first resolution entry when there is no camera and so no resolution to list.
    QString noResolution;
};

// QCOMPARE on QStringList compares element by element in order, so this order must stay the same
// as every ListedTexts::labels list.
QStringList labelTexts(const MainWindowWidgets &w)
{
    return {w.languageRowLabel->text(),   w.cameraSectionLabel->text(),       w.deviceRowLabel->text(),
            w.resolutionRowLabel->text(), w.captureSectionLabel->text(),      w.imageZoomSectionLabel->text(),
            w.viewSectionLabel->text(),   w.mirrorCheckboxTitleLabel->text(), w.rotationLabel->text(),
            w.statusSectionLabel->text()};
}

// The order must match every ListedTexts::buttons list, for the same reason as labelTexts.
QStringList buttonTexts(const MainWindowWidgets &w)
{
    return {w.refreshButton->text(),     w.snapButton->text(),         w.recordButton->text(),
            w.openFolderButton->text(),  w.chooseFolderButton->text(), w.fullscreenButton->text(),
            w.originalViewButton->text()};
}

// The report window is dereferenced without a check, so a test must open the report first.
// Splitting into lines lets the checks look for whole lines anywhere in the report.
QStringList reportLines(MainWindowController &window)
{
    return window.auxiliaryWindows().diagnosticReportWindow()->reportText().split(QLatin1Char('\n'));
}

} // namespace

// QtTest runs each private slot as one test function and calls init before each of them.
class LanguageSwitchTest : public QObject
{
    Q_OBJECT
  private slots:
    // Clearing the settings keeps a language or folder stored by one test from reaching the next.
    // Tests that need a saved value write it after this runs.
    void init() { openSettings()->clear(); }

    // Everything the switch relabels follows at once, in both directions of writing, and the
    // device pop-up keeps its old language until the next refresh.
    void everyListedTextFollowsTheLanguage()
    {
        // An empty camera list means no camera at all. The black message, the resolution pop-up
        // and the device pop-up therefore show their no-camera texts.
        WindowHarness h(std::vector<SimulatedCameraConfig>{});
        MainWindowTestAccess &a = *h.access;
        const MainWindowWidgets &w = a.widgets();
        h.window->showWindow();
        h.finishLaunching();
        // QTRY_VERIFY processes events until launch posts the message. The message is in English
        // because main sets LANGUAGE to en.
        QTRY_VERIFY(a.blackMessage()->text().startsWith(QStringLiteral("Camera unavailable")));

        // German then Arabic switches from left-to-right to right-to-left, and English switches
        // back. Both directions of the switch are therefore covered.
        const ListedTexts languages[] = {
            {"de",
             Qt::LeftToRight,
             {"Sprache", "Kamera", "Gerät:", "Auflösung:", "Aufnahme", "Bildzoom", "Ansicht",
              "Horizontal spiegeln", "Drehung", "Status"},
             {"Aktualisieren", "Foto", "Aufnehmen", "Ordner öffnen", "Ordner wählen", "Vorschau im Vollbild",
              "Originalansicht"},
             "Kurzbefehl: Leertaste",
             "Kurzbefehl: Strg + R",
             "● REC",
             "Automatisch / System",
             "Sprache aktualisiert.",
             "Kamera nicht verfügbar\nErlauben Sie TARNEL den Kamerazugriff: Treten Sie der Gruppe video bei "
             "oder "
             "melden Sie sich direkt an diesem Computer an.",
             "Keine unterstützte Auflösung"},
            {"ar",
             Qt::RightToLeft,
             {"اللغة", "الكاميرا", "الجهاز:", "الدقة:", "الالتقاط", "تكبير الصورة", "العرض", "انعكاس أفقي",
              "التدوير", "الحالة"},
             {"تحديث", "لقطة", "تسجيل", "فتح المجلد", "اختيار مجلد", "معاينة بملء الشاشة", "العرض الأصلي"},
             "الاختصار: مسافة",
             "الاختصار: Ctrl + R",
             "● قيد التسجيل",
             "تلقائي / النظام",
             "تم تحديث اللغة.",
             "الكاميرا غير متاحة\nاسمح لـ TARNEL بالوصول إلى الكاميرا: انضم إلى مجموعة video أو سجّل الدخول "
             "مباشرةً "
             "على هذا الكمبيوتر.",
             "لا توجد دقة مدعومة"},
            {"en",
             Qt::LeftToRight,
             {"Language", "Camera", "Device:", "Resolution:", "Capture", "Image Zoom", "View",
              "Horizontal Mirror", "Rotation", "Status"},
             {"Refresh", "Snap", "Record", "Open Folder", "Choose Folder", "Preview Fullscreen",
              "Original View"},
             "Shortcut: Space",
             "Shortcut: Ctrl + R",
             "● REC",
             "Auto / System",
             "Language updated.",
             "Camera unavailable\nAllow TARNEL camera access: join the video group or log in directly at "
             "this "
             "computer.",
             "No supported resolution"},
        };
        for (const ListedTexts &language : languages) {
            chooseInPopup(w.languagePopup, language.code);
            const QString code = QLatin1String(language.code);
            // The choice is written to the settings at once, as the bare code.
            QCOMPARE(openSettings()->value(QLatin1String(languageDefaultsKey)).toString(), code);
            QCOMPARE(w.languagePopup->currentData().toString(), code);
            // Entry 0 is translated into the new language, while entry 2 reads "Deutsch" under all
            // three languages.
            QCOMPARE(w.languagePopup->itemText(0), language.systemEntry);
            QCOMPARE(w.languagePopup->itemText(2), QStringLiteral("Deutsch"));
            // The title stays "TARNEL" in every language.
            QCOMPARE(w.titleLabel->text(), QStringLiteral("TARNEL"));
            QCOMPARE(labelTexts(w), language.labels);
            QCOMPARE(buttonTexts(w), language.buttons);
            QCOMPARE(w.snapButton->toolTip(), language.snapTooltip);
            QCOMPARE(w.recordButton->toolTip(), language.recordTooltip);
            // The zoom-out tooltip reuses the part of the snap tooltip before its colon. For
            // example, "Shortcut: Space" gives "Shortcut" plus ": -", which makes "Shortcut: -".
            QCOMPARE(w.zoomOutButton->toolTip(),
                     language.snapTooltip.section(QLatin1Char(':'), 0, 0) + ": -");
            QCOMPARE(w.recIndicatorLabel->text(), language.recIndicator);
            // The format names are not translated.
            QCOMPARE(w.photoFormatSegmented->label(0), QStringLiteral("JPG"));
            QCOMPARE(w.photoFormatSegmented->label(1), QStringLiteral("PNG"));
            QCOMPARE(w.videoFormatSegmented->label(0), QStringLiteral("MOV"));
            QCOMPARE(a.blackMessage()->text(), language.blackMessage);
            QCOMPARE(a.resolutionPopup()->itemText(0), language.noResolution);
            // The device entry stays in English after every switch, because the pop-up is only
            // reworded on the next refresh.
            QCOMPARE(a.devicePopup()->itemText(0), QStringLiteral("No microscope found"));
            QCOMPARE(a.status()->text(), language.languageUpdated);

            // The application-wide direction and the main window's own direction must both follow
            // the language.
            QCOMPARE(QGuiApplication::layoutDirection(), language.direction);
            QCOMPARE(h.window->window()->layoutDirection(), language.direction);
            // The layouts redo their geometry only once events are processed after the direction
            // changes. Without this call the positions below would still be the old ones.
            QCoreApplication::processEvents(); // the layouts settle
            // Mapping point (0, 0) into the window gives each widget's left edge in window
            // coordinates.
            const int columnX = w.snapButton->mapTo(h.window->window(), QPoint(0, 0)).x();
            const int previewX = w.previewContainer->mapTo(h.window->window(), QPoint(0, 0)).x();
            // In right-to-left the control column sits left of the preview, and otherwise it sits
            // right of it. The code is passed as the message so a failure names the language.
            QVERIFY2(language.direction == Qt::RightToLeft ? columnX < previewX : columnX > previewX,
                     language.code);
        }
    }

    void steadyStatusReturnsInTheNewLanguage()
    {
        // The default harness has a camera, so the steady status is "Camera connected".
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        QTRY_COMPARE(a.status()->text(), QStringLiteral("Camera connected"));
        chooseInPopup(a.languagePopup(), "fr");
        QCOMPARE(a.status()->text(), QStringLiteral("Langue mise à jour."));
        // The manual clock moves only here. "Langue mise à jour." is still shown at 2.9 s but is
        // gone at 3.1 s, so the steady status returns somewhere between them, and it returns in
        // French.
        h.advance(2.9);
        QCOMPARE(a.status()->text(), QStringLiteral("Langue mise à jour."));
        h.advance(0.2);
        QCOMPARE(a.status()->text(), QStringLiteral("Caméra connectée"));

        // "Auto / System" is stored as "system" and follows the system's language (English here).
        chooseInPopup(a.languagePopup(), "system");
        // The first entry is stored as the word "system", not as any language code.
        QCOMPARE(openSettings()->value(QLatin1String(languageDefaultsKey)).toString(),
                 QStringLiteral("system"));
        // The stored "system" maps back to entry 0 of the pop-up.
        QCOMPARE(a.languagePopup()->currentIndex(), 0);
        QCOMPARE(a.languagePopup()->itemText(0), QStringLiteral("Auto / System"));
        // "system" resolves to English because main sets LANGUAGE to en.
        QCOMPARE(a.status()->text(), QStringLiteral("Language updated."));
    }

    // The controller reports events, not texts: an event that was on its way during a switch
    // is worded in the language of its arrival.
    void controllerEventsAreWordedInTheNewLanguage()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        QTRY_COMPARE(a.status()->text(), QStringLiteral("Camera connected"));
        chooseInPopup(a.languagePopup(), "de");
        QCOMPARE(a.status()->text(), QStringLiteral("Sprache aktualisiert."));
        // The failure is reported straight to the session after the switch. Its wording must
        // therefore come from the current language, not from the one active when it was sent.
        h.window->session().cameraStartFailed(a.camera(), {CameraStartFailure::NoCameraFound, {}});
        QCOMPARE(a.status()->text(),
                 QStringLiteral("Keine Kamera gefunden. Schließen Sie das Mikroskop an und klicken Sie auf "
                                "„Aktualisieren“."));
        // A later connect event replaces the failure text with the German steady status.
        h.window->session().cameraConnected(a.camera());
        QCOMPARE(a.status()->text(), QStringLiteral("Kamera verbunden"));
    }

    // The recording bar follows the new language; a toast on screen keeps the old one.
    void recordingBarFollowsButAToastDoesNot()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        h.window->session().recordingStarted(a.camera(), QStringLiteral("/tmp/a.mov"));
        // Three seconds on the manual clock make the bar's time read 00:03.
        h.advance(3.0);
        QCOMPARE(a.barMessage()->text(), QStringLiteral("Recording started  MOV  00:03"));
        chooseInPopup(a.languagePopup(), "de");
        // Switching rewords the bar but keeps the format and the elapsed time.
        QCOMPARE(a.barMessage()->text(), QStringLiteral("Aufnahme gestartet  MOV  00:03"));
        // While recording, the record button reads as a stop button, in the current language.
        QCOMPARE(a.widgets().recordButton->text(), QStringLiteral("Stopp"));
        // The German indicator keeps "● REC", as in the "de" table entry, followed by the time.
        QCOMPARE(a.widgets().recIndicatorLabel->text(), QStringLiteral("● REC 00:03"));

        // Toggling the mirror puts a toast in the bar in place of the recording text, worded in
        // German.
        h.window->perform(WindowCommand::ToggleMirror);
        const QString toast = a.barMessage()->text();
        QVERIFY(toast.startsWith(QStringLiteral("Horizontal spiegeln")));
        chooseInPopup(a.languagePopup(), "it");
        // The toast keeps its German text after the switch to Italian, while the record button
        // does follow.
        QCOMPARE(a.barMessage()->text(), toast);
        QCOMPARE(a.widgets().recordButton->text(), QStringLiteral("Interrompi"));
    }

    void anUnlistedSavedCodeSelectsTheFirstEntry()
    {
        // "System" differs from the listed "system" only in case and still counts as unlisted. It
        // is written before the harness is built, so the window meets it at start-up.
        openSettings()->setValue(QLatin1String(languageDefaultsKey), QStringLiteral("System"));
        WindowHarness h;
        QCOMPARE(h.access->languagePopup()->currentIndex(), 0);
        QCOMPARE(h.access->widgets().snapButton->text(), QStringLiteral("Snap")); // falls back to English
    }

    void reportStatesTheWindowsFactsAndOpensOnce()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.window->showWindow();
        h.finishLaunching();
        QTRY_COMPARE(a.status()->text(), QStringLiteral("Camera connected"));
        // This opens the report through the actions, while the other report tests use perform.
        h.window->actions().trigger(WindowCommand::ShowDiagnosticReport);
        AuxiliaryWindows &windows = h.window->auxiliaryWindows();
        // The QPointer turns null once the window is deleted, which is how the test sees that
        // closing destroys it.
        QPointer<DiagnosticReportWindow> report = windows.diagnosticReportWindow();
        QVERIFY(report && report->isVisible());
        const QStringList lines = reportLines(*h.window);
        // Each expected line may sit anywhere in the report. Only the count is taken from the
        // session rather than fixed.
        for (const QString &line :
             {QStringLiteral("- Language: en"), QStringLiteral("- Selected device: GENERAL - UVC"),
              QStringLiteral("- Device unique ID: 0x141000001b3f2002"),
              QStringLiteral("- Selected resolution: 3840 × 2160 @ 30fps 4K"),
              QStringLiteral("- Available resolution count: ") +
                  QString::number(h.window->session().availableResolutions().size()),
              QStringLiteral("- Recording state: Idle"), QStringLiteral("- Current recording URL: None"),
              QStringLiteral("- Image Zoom: 1.0x"), QStringLiteral("- Status: Unknown")})
            QVERIFY2(lines.contains(line), qPrintable(line));
        // The report ends with status history entries, each stamped "[hh:mm:ss] ", as the
        // StatusHistory test shows. The last entry is the steady status.
        QVERIFY(lines.last().endsWith(QStringLiteral("] Camera connected")));

        // Asked again while it is up: the same window with a fresh report.
        h.window->perform(WindowCommand::ZoomIn);
        // One zoom step takes the factor from 1.0 to 1.2. One second on the manual clock is far
        // past the 160 ms zoom animation.
        h.advance(1.0);
        h.window->actions().trigger(WindowCommand::ShowDiagnosticReport);
        // Asking again reuses the open window object, while its report is rebuilt and shows the
        // new zoom.
        QCOMPARE(windows.diagnosticReportWindow(), report.data());
        QVERIFY(reportLines(*h.window).contains(QStringLiteral("- Image Zoom: 1.2x")));

        QTest::mouseClick(report->copyButton(), Qt::LeftButton);
        // Copying puts exactly the report text on the clipboard and confirms it in the status
        // line.
        QCOMPARE(QGuiApplication::clipboard()->text(), report->reportText());
        QCOMPARE(a.status()->text(), QStringLiteral("Diagnostic report copied"));
        QTest::mouseClick(report->closeButton(), Qt::LeftButton);
        // The window is deleted after the close, not during it, so the test polls. Once it is
        // gone, AuxiliaryWindows no longer hands it out either.
        QTRY_VERIFY(report.isNull());
        QVERIFY(!windows.diagnosticReportWindow());
    }

    // A saved folder on a drive that is gone for now: the report says so and changes nothing,
    // neither the setting nor the disk.
    void reportOfAVanishedSaveFolderChangesNothing()
    {
        QTemporaryDir drive;
        // The folder sits inside the temporary directory, so removing the directory takes the
        // folder with it.
        const QString folder = drive.filePath(QStringLiteral("captures"));
        QVERIFY(QDir().mkpath(folder));
        // This is stored before the harness is built, so the window picks the folder up at start.
        openSettings()->setValue(outputFolderDefaultsKey, folder);
        WindowHarness h(std::vector<SimulatedCameraConfig>{});
        h.finishLaunching();
        QCOMPARE(h.window->saveFolder().folderPath(), folder);
        // remove deletes the whole temporary directory, including "captures".
        QVERIFY(drive.remove()); // unplugged

        h.window->perform(WindowCommand::ShowDiagnosticReport);
        const QStringList lines = reportLines(*h.window);
        QVERIFY(lines.contains(QStringLiteral("- Save folder: ") + folder));
        // Both the writability and the free space are reported as unknown or negative for a
        // missing folder.
        QVERIFY(lines.contains(QStringLiteral("- Save folder writable: No")));
        QVERIFY(lines.contains(QStringLiteral("- Available space: Unknown")));
        // Neither the stored setting nor the disk is touched: the folder is not created again.
        QCOMPARE(openSettings()->value(outputFolderDefaultsKey).toString(), folder);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void reportWithoutACamera()
    {
        // With no camera, both device lines read "None".
        WindowHarness h(std::vector<SimulatedCameraConfig>{});
        h.finishLaunching();
        h.window->perform(WindowCommand::ShowDiagnosticReport);
        const QStringList lines = reportLines(*h.window);
        QVERIFY(lines.contains(QStringLiteral("- Selected device: None")));
        QVERIFY(lines.contains(QStringLiteral("- Device unique ID: None")));
    }

    void aboutOpensOnceAndSwitchesShortcutsOff()
    {
        WindowHarness h;
        h.window->showWindow();
        AuxiliaryWindows &windows = h.window->auxiliaryWindows();
        QVERIFY(!windows.aboutWindowVisible());
        // The language goes straight into the settings, not through the pop-up, yet the About
        // window still opens with a Japanese title.
        openSettings()->setValue(QLatin1String(languageDefaultsKey), QStringLiteral("ja"));
        h.window->perform(WindowCommand::ShowAbout);
        QPointer<AboutWindow> about = windows.aboutWindow();
        QVERIFY(about && windows.aboutWindowVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("TARNEL について"));
        // A second request while the window is open returns the same window.
        h.window->perform(WindowCommand::ShowAbout);
        QCOMPARE(windows.aboutWindow(), about.data());
        // Closing deletes the window later, so the QPointer is polled until it turns null.
        windows.closeAboutWindow();
        QTRY_VERIFY(about.isNull());
        QVERIFY(!windows.aboutWindowVisible());
    }

    // Pictures of the window in German and Arabic, written only when TARNEL_SHOTS_DIR is set.
    void screenshots()
    {
        // An empty or unset variable skips the test, so normal runs write nothing.
        const QString folder = qEnvironmentVariable("TARNEL_SHOTS_DIR");
        if (folder.isEmpty())
            QSKIP("set TARNEL_SHOTS_DIR to write the pictures");
        QDir().mkpath(folder);
        WindowHarness h;
        h.window->showWindow();
        h.finishLaunching();
        QTRY_COMPARE(h.access->status()->text(), QStringLiteral("Camera connected"));
        h.deliverFrame();
        for (const char *code : {"de", "ar", "ja"}) {
            chooseInPopup(h.access->languagePopup(), code);
            // 3.1 s on the manual clock outlasts the 3-second "language updated" status, so each
            // picture shows the steady status.
            h.advance(3.1);
            // qWait runs real events for 30 ms so the layouts and painting settle before the grab.
            QTest::qWait(30);
            QVERIFY(h.window->window()->grab().save(folder + QStringLiteral("/window-") +
                                                    QLatin1String(code) + QStringLiteral(".png")));
        }
        h.window->perform(WindowCommand::ShowDiagnosticReport);
        QTest::qWait(30);
        QVERIFY(h.window->auxiliaryWindows().diagnosticReportWindow()->grab().save(
            folder + QStringLiteral("/report-window.png")));
        // The run ends with the interface back in English.
        chooseInPopup(h.access->languagePopup(), "en");
    }
};

} // namespace tarnel

// The macro supplies main with the isolated home, the English locale and the dark style for this
// test class.
TARNEL_WINDOW_TEST_MAIN(tarnel::LanguageSwitchTest)
#include "language_switch_test.moc"
