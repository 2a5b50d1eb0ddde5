/*
 * Opens, raises and closes the about and diagnostic report windows for the main window, holding
 * each through a QPointer that turns null once the window is deleted. A show call either raises a
 * visible window or deletes a hidden one and builds a new one centred over the main window. The
 * report text is built from facts_ each time it is needed. A copy of the report leads to
 * reportCopied, which puts a short message on the status line.
 */
#include "app/window/auxiliary/auxiliary_windows.h"

#include "app/core/application_identity.h"
#include "app/window/about/about_window.h"
#include "app/window/report/diagnostic_report_window.h"
#include "app/window/status/status_line.h"
#include "app/window/widgets/auxiliary_window_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace tarnel
{
namespace
{

// How many seconds the "copied" message stays on the status line.
constexpr double copiedMessageSeconds = 2.0;

// Used both for a new window and for one that is already up: it shows it, lifts it above its
// siblings and gives it keyboard focus.
void bringToFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

// A window that exists but is hidden is replaced by a new one.
template <typename Window> void dropHidden(QPointer<Window> &window)
{
    // A window that still exists but is not shown is deleted here. That nulls the QPointer, so the
    // caller goes on to build a fresh window.
    if (window && !window->isVisible()) {
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        delete window.data();
    }
}

} // namespace

AuxiliaryWindows::AuxiliaryWindows(QWidget *mainWindow, StatusLine &status,
                                   std::function<DiagnosticReportFacts()> facts, QObject *parent)
    : QObject(parent), mainWindow_(mainWindow), status_(status), facts_(std::move(facts))
{
}

AuxiliaryWindows::~AuxiliaryWindows()
{
    // Deleted here because both windows are created with the main window as their parent, not this
    // object. A window that is already gone reads as null through its QPointer, and deleting null
    // does nothing.
    delete aboutWindow_.data();
    delete reportWindow_.data();
}

void AuxiliaryWindows::showAboutWindow()
{
    // A visible about window is only raised, never rebuilt, so at most one is up.
    if (aboutWindowVisible()) {
        bringToFront(*aboutWindow_);
        return;
    }
    dropHidden(aboutWindow_);
    aboutWindow_ = new AboutWindow(applicationIcon(), AboutWindowTexts::current(), mainWindow_);
    auxiliary_window::placeCentredOver(*aboutWindow_, mainWindow_);
    bringToFront(*aboutWindow_);
}

void AuxiliaryWindows::closeAboutWindow()
{
    if (aboutWindow_)
        aboutWindow_->close();
    // Clearing forgets the window even if close() left it alive, so the next show builds a new
    // one.
    aboutWindow_.clear();
}

bool AuxiliaryWindows::aboutWindowVisible() const
{
    return aboutWindow_ && aboutWindow_->isVisible();
}

void AuxiliaryWindows::showDiagnosticReportWindow()
{
    // A visible report first gets freshly built text, so raising it also brings its facts up to
    // date.
    if (reportWindow_ && reportWindow_->isVisible()) {
        reportWindow_->setReportText(diagnosticReportText());
        bringToFront(*reportWindow_);
        return;
    }
    dropHidden(reportWindow_);
    reportWindow_ = new DiagnosticReportWindow(mainWindow_);
    reportWindow_->setReportText(diagnosticReportText());
    // Connected once for each new window, so a copy made from the window also ends in
    // reportCopied.
    connect(reportWindow_, &DiagnosticReportWindow::reportCopied, this, &AuxiliaryWindows::reportCopied);
    auxiliary_window::placeCentredOver(*reportWindow_, mainWindow_);
    bringToFront(*reportWindow_);
}

void AuxiliaryWindows::closeDiagnosticReportWindow()
{
    if (reportWindow_)
        reportWindow_->close();
    reportWindow_.clear();
}

void AuxiliaryWindows::copyDiagnosticReportToClipboard()
{
    // Any existing window, shown or hidden, copies its own whole text.
    if (reportWindow_) {
        reportWindow_->copyReportToClipboard(); // reports back through reportCopied
        return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // With no window the report is built fresh from facts_ and put on the clipboard directly.
    clipboard->setText(diagnosticReportText());
    reportCopied();
}

QString AuxiliaryWindows::diagnosticReportText() const
{
    // Calls facts_ on every request, so each report reflects the moment it is made. facts_ must
    // hold a callable, because calling an empty std::function throws.
    return tarnel::diagnosticReportText(facts_());
}

void AuxiliaryWindows::reportCopied()
{
    status_.showTransientStatus(QStringLiteral("诊断报告已复制"), QStringLiteral("Diagnostic report copied"),
                                copiedMessageSeconds);
}

} // namespace tarnel
