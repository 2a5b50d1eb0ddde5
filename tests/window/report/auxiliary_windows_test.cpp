// The about and diagnostic report windows, and re-labelling after a change of language, on
// the offscreen platform.

#include "tests/window/window_test_main.h"

#include "app/core/application_identity.h"
#include "app/core/localization.h"
#include "app/core/localized_text_table.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/window/about/about_window.h"
#include "app/window/report/diagnostic_report.h"
#include "app/window/report/diagnostic_report_window.h"
#include "app/window/report/system_facts.h"
#include "app/window/texts/text_binder.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

namespace tarnel
{

namespace
{

// Stores the language code in settings under languageDefaultsKey; the tests below depend on later
// text lookups (AboutWindowTexts::current, localized, relabelAll) reading this stored value.
void chooseLanguage(const char *code)
{
    openSettings()->setValue(QLatin1String(languageDefaultsKey), QLatin1String(code));
}

} // namespace

// Qt Test calls init before and cleanup after each private slot, so every test starts with English
// stored and left-to-right layout, whatever the previous test chose.
class AuxiliaryWindowsTest : public QObject
{
    Q_OBJECT
  private slots:
    // Undoes any chooseLanguage call left behind by an earlier test, because the setting persists
    // in the settings store.
    void init() { chooseLanguage("en"); }
    // applyLayoutDirectionForLanguage changes the direction that new and existing windows take
    // (see arabicLaysOutRightToLeftAndBack), so it is reset here rather than per test.
    void cleanup() { applyLayoutDirectionForLanguage(QStringLiteral("en")); }

    // The window is created with new and watched through a QPointer because it deletes itself when
    // closed; a stack object would be deleted twice.
    void reportWindowCopiesTheWholeReport()
    {
        QPointer<DiagnosticReportWindow> window = new DiagnosticReportWindow;
        window->setReportText(QStringLiteral("TARNEL Diagnostic Report\nGenerated: x\nRecent Status\nNone"));
        window->show();
        QCOMPARE(window->size(), QSize(760, 560));
        QCOMPARE(window->minimumSize(), QSize(620, 420));
        QCOMPARE(window->windowTitle(), QStringLiteral("TARNEL Diagnostic Report"));

        auto *view = window->findChild<QPlainTextEdit *>(QStringLiteral("diagnosticTextView"));
        QVERIFY(view && view->isReadOnly());
        QTextCursor cursor = view->textCursor();
        // Selects six characters (positions 3 to 9) so the test can show the copy button ignores
        // the user's selection.
        cursor.setPosition(3);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor); // a part selected by the user

        QSignalSpy copied(window.data(), &DiagnosticReportWindow::reportCopied);
        // Seeding the clipboard with a different text proves that the click, not a leftover value,
        // put the report there.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(window->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), window->reportText());
        QCOMPARE(copied.count(), 1);

        QVERIFY(window->closeButton()->isDefault());
        QTest::keyClick(window.data(), Qt::Key_Return);
        // Polls because the deletion can take effect only after the event loop runs, not during
        // keyClick.
        QTRY_VERIFY(window.isNull()); // closed and deleted
    }

    // Even when the application layout is right-to-left for Arabic, the report window keeps
    // left-to-right and its copy button stays to the left of the close button.
    void reportWindowStaysLeftToRightInArabic()
    {
        applyLayoutDirectionForLanguage(QStringLiteral("ar"));
        DiagnosticReportWindow window;
        // Turned off because this window lives on the stack; deleting on close would free it a
        // second time at scope exit.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
        window.show();
        QVERIFY(window.copyButton()->geometry().right() < window.closeButton()->geometry().left());
    }

    // The texts are taken once when the window is made, through AboutWindowTexts::current(), so
    // the language stored just before construction decides every label.
    void aboutWindowReadsInTheLanguageOfItsMaking()
    {
        chooseLanguage("de");
        QPointer<AboutWindow> window = new AboutWindow(applicationIcon(), AboutWindowTexts::current());
        window->show();
        QCOMPARE(window->windowTitle(), QStringLiteral("Über TARNEL"));
        QCOMPARE(
            window->descriptionLabel()->text(),
            QStringLiteral(
                "Software für Digitalmikroskope\nUnterstützt Vorschau, Fotos, Videoaufnahme\nSoftware-Zoom"));
        QCOMPARE(window->size(), QSize(440, 310));
        const QList<QLabel *> labels = window->findChildren<QLabel *>();
        // Some label must carry the name and version line; its object name is not fixed, so every
        // QLabel child is searched.
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text() == QStringLiteral("TARNEL 0.2.6"); }));
        auto *icon = window->findChild<QLabel *>(QStringLiteral("aboutIcon"));
        // The icon label must hold a non-empty pixmap made from applicationIcon().
        QVERIFY(icon && !icon->pixmap().isNull());

        QVERIFY(window->okButton()->isDefault());
        QTest::keyClick(window.data(), Qt::Key_Return);
        QTRY_VERIFY(window.isNull());
    }

    // Three lines of at most the label's width, in every language: a longer line would wrap
    // into a fourth line that the window cuts off.
    void aboutDescriptionFitsThreeLinesInEveryLanguage()
    {
        // Checks each language option except the one whose code is "system".
        for (const LanguageOption &option : languageOptions) {
            if (option.codeText() == QLatin1String("system"))
                continue;
            chooseLanguage(option.code);
            AboutWindow window(applicationIcon(), AboutWindowTexts::current());
            const QLabel *label = window.descriptionLabel();
            // Measures with the label's own font, since that is what decides where the text would
            // wrap.
            const QFontMetrics metrics(label->font());
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 3);
            for (const QString &line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= label->width(),
                         qPrintable(option.codeText() + QStringLiteral(": ") + line));
            // The label must also be tall enough for three line spacings, or the third line would
            // be cut.
            QVERIFY(3 * metrics.lineSpacing() <= label->height());
        }
    }

    // TextBinder remembers, for each widget and place, the source text and how to rebuild it;
    // relabelAll then rewrites every live binding in the stored language, and bindings whose
    // object was deleted are removed.
    void binderRelabelsEveryPlaceInTheNewLanguage()
    {
        QWidget window;
        auto *title = new QLabel(&window);
        auto *button = new QPushButton(&window);
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        auto *spin = new QSpinBox(&window);
        QMenu menu;
        QAction *action = menu.addAction(QString());
        // Bound below and then deleted, to check that relabelAll does not touch it and that it
        // leaves the binding count.
        auto *gone = new QLabel(&window);

        TextBinder binder;
        // The last argument is appended after the localized text, so "Device" becomes "Device:" in
        // every language.
        binder.bind(title, QStringLiteral("Device"), {}, TextBinder::Place::Text, QStringLiteral(":"));
        binder.bind(button, QStringLiteral("Refresh"));
        // A composed binding runs the function again on each relabel, so the tooltip joins two
        // separately localized pieces; the button thus has two bindings, one for Text and one for
        // ToolTip.
        binder.bindComposed(button, TextBinder::Place::ToolTip, [] {
            return localized(QStringLiteral("快捷键"), QStringLiteral("Shortcut")) + QStringLiteral(": ") +
                   localized(QStringLiteral("空格键"), QStringLiteral("Space"));
        });
        // Only item 1 is bound; item 0 must keep "a" through every relabel.
        binder.bindItem(combo, 1, QStringLiteral("Auto / System"), QStringLiteral("自动 / 系统"));
        binder.bind(spin, QStringLiteral("Rotation"), {}, TextBinder::Place::Suffix);
        binder.bind(&menu, QStringLiteral("Help"), QStringLiteral("帮助"), TextBinder::Place::Title);
        binder.bind(action, QStringLiteral("Zoom In"), QStringLiteral("放大"));
        binder.bind(&window, QStringLiteral("About TARNEL"), QStringLiteral("关于 TARNEL"),
                    TextBinder::Place::WindowTitle);
        binder.bind(gone, QStringLiteral("Status"));
        // bind applies the text immediately, without waiting for relabelAll.
        QCOMPARE(title->text(), QStringLiteral("Device:")); // set at once
        delete gone;

        // Each expected list follows the same order as the actual list built below.
        const struct {
            const char *code;
            QStringList expected; // title, button, tooltip, item, suffix, menu, action, window
        } languages[] = {
            {"de",
             {"Gerät:", "Aktualisieren", "Kurzbefehl: Leertaste", "Automatisch / System", "Drehung", "Hilfe",
              "Vergrößern", "Über TARNEL"}},
            {"ar",
             {"الجهاز:", "تحديث", "الاختصار: مسافة", "تلقائي / النظام", "التدوير", "مساعدة", "تكبير",
              "حول TARNEL"}},
            {"zh-Hans",
             {"设备:", "刷新", "快捷键: 空格键", "自动 / 系统", "旋转", "帮助", "放大", "关于 TARNEL"}},
            {"en",
             {"Device:", "Refresh", "Shortcut: Space", "Auto / System", "Rotation", "Help", "Zoom In",
              "About TARNEL"}},
        };
        for (const auto &language : languages) {
            chooseLanguage(language.code);
            binder.relabelAll();
            const QStringList actual{title->text(),  button->text(), button->toolTip(), combo->itemText(1),
                                     spin->suffix(), menu.title(),   action->text(),    window.windowTitle()};
            QCOMPARE(actual, language.expected);
            QCOMPARE(combo->itemText(0), QStringLiteral("a")); // unbound items keep their text
        }
        // Nine bindings were made, counting the button twice for its text and tooltip; the deleted
        // label's binding is gone, leaving 8.
        QCOMPARE(binder.size(), std::size_t(8)); // the deleted label was dropped
    }

    // A second bind for the same widget and the same place replaces the first, so only "Stop" is
    // relabelled and one binding remains.
    void bindingAPlaceAgainReplacesIt()
    {
        QPushButton record;
        TextBinder binder;
        binder.bind(&record, QStringLiteral("Record"));
        binder.bind(&record, QStringLiteral("Stop"));
        chooseLanguage("fr");
        binder.relabelAll();
        QCOMPARE(record.text(), QStringLiteral("Arrêter"));
        QCOMPARE(binder.size(), std::size_t(1));
    }

    // Pictures for a person to look at, written only when TARNEL_SHOTS_DIR names a folder.
    void screenshots()
    {
        // With the variable unset or empty the test is skipped, so ordinary runs write no files.
        const QString folder = qEnvironmentVariable("TARNEL_SHOTS_DIR");
        if (folder.isEmpty())
            QSKIP("set TARNEL_SHOTS_DIR to write the pictures");
        QDir().mkpath(folder);
        for (const char *code : {"en", "de", "ar", "ja", "fr"}) {
            chooseLanguage(code);
            // The layout direction is set along with the language so the Arabic picture is
            // mirrored as a user would see it.
            applyLayoutDirectionForLanguage(QLatin1String(code));
            AboutWindow about(applicationIcon(), AboutWindowTexts::current());
            // Stack object, so deleting on close is turned off to avoid a second deletion.
            about.setAttribute(Qt::WA_DeleteOnClose, false);
            about.show();
            // A short wait lets the shown window lay out and paint before it is grabbed.
            QTest::qWait(30);
            QVERIFY(about.grab().save(folder + QStringLiteral("/about-") + QLatin1String(code) +
                                      QStringLiteral(".png")));
        }
        // Only the facts below are set; every other field keeps its default value in the pictured
        // report.
        DiagnosticReportFacts facts;
        facts.generated = QDateTime::currentDateTimeUtc();
        facts.system = gatherSystemFacts();
        facts.languageCode = currentLanguageCode();
        facts.selectedResolutionTitle = QStringLiteral("1920 × 1080 @ 30 fps");
        facts.saveFolderPath = QStringLiteral("/home/user/Pictures/TARNEL");
        facts.videoExtension = QStringLiteral("mov");
        facts.photoExtension = QStringLiteral("jpg");
        DiagnosticReportWindow report;
        report.setAttribute(Qt::WA_DeleteOnClose, false);
        report.setReportText(diagnosticReportText(facts));
        report.show();
        QTest::qWait(30);
        QVERIFY(report.grab().save(folder + QStringLiteral("/report.png")));
    }

    // Switching to Arabic and back twice shows the direction follows the latest language each time
    // and reaches child widgets too, not only the top-level window.
    void arabicLaysOutRightToLeftAndBack()
    {
        QWidget window;
        auto *child = new QLabel(&window);
        for (const auto &[code, direction] :
             {std::pair{"ar", Qt::RightToLeft}, std::pair{"de", Qt::LeftToRight},
              std::pair{"ar", Qt::RightToLeft}, std::pair{"en", Qt::LeftToRight}}) {
            applyLayoutDirectionForLanguage(QLatin1String(code));
            QCOMPARE(window.layoutDirection(), direction);
            QCOMPARE(child->layoutDirection(), direction);
        }
    }
};

} // namespace tarnel

// Builds the test executable's main function for this class.
TARNEL_WINDOW_TEST_MAIN(tarnel::AuxiliaryWindowsTest)
#include "auxiliary_windows_test.moc"
