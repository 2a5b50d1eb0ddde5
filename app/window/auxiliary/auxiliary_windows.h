#pragma once
// The about window and the diagnostic report window as the main window runs them: at most one
// of each, a visible one brought to the front (the report with a fresh text) instead of a second
// one, both centred over the main window and forgotten when they close. The report's facts come
// from the window's parts through `facts`, asked each time a report is made.
//
// Thread: UI thread only.

#include "app/window/about/about_window.h"
#include "app/window/report/diagnostic_report.h"
#include "app/window/report/diagnostic_report_window.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace tarnel
{

class StatusLine;

class AuxiliaryWindows : public QObject
{
    Q_OBJECT
  public:
    // `mainWindow` (the windows stay above it) and `status` are borrowed and must outlive this.
    AuxiliaryWindows(QWidget *mainWindow, StatusLine &status, std::function<DiagnosticReportFacts()> facts,
                     QObject *parent = nullptr);
    ~AuxiliaryWindows() override;

    void showAboutWindow();
    void closeAboutWindow();
    // While it is up the keyboard shortcuts are off.
    bool aboutWindowVisible() const;

    void showDiagnosticReportWindow();
    void closeDiagnosticReportWindow();
    // The shown report (whole, whatever is selected), or a fresh one when no window is open.
    void copyDiagnosticReportToClipboard();
    QString diagnosticReportText() const;

    AboutWindow *aboutWindow() const { return aboutWindow_; }
    DiagnosticReportWindow *diagnosticReportWindow() const { return reportWindow_; }

  private:
    void reportCopied();

    QPointer<QWidget> mainWindow_;
    StatusLine &status_;
    std::function<DiagnosticReportFacts()> facts_;
    QPointer<AboutWindow> aboutWindow_;
    QPointer<DiagnosticReportWindow> reportWindow_;
};

} // namespace tarnel
