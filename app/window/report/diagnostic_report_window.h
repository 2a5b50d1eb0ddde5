#pragma once
// The diagnostic report window: the report as read-only, selectable plain text, a button that
// copies the whole report to the clipboard and one that closes the window. Its texts are
// English, like the report. The owner gives it the report text and shows it; the window is
// deleted when it closes. UI thread.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace tarnel
{

class DiagnosticReportWindow : public QDialog
{
    Q_OBJECT

  public:
    explicit DiagnosticReportWindow(QWidget *parent = nullptr);

    void setReportText(const QString &text);
    QString reportText() const;

    QPushButton *copyButton() const { return copyButton_; }
    QPushButton *closeButton() const { return closeButton_; }

  public slots:
    // The whole report, whatever part of it is selected, as plain text.
    void copyReportToClipboard();

  signals:
    void reportCopied();

  private:
    QPlainTextEdit *textView_ = nullptr;
    QPushButton *copyButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;
};

} // namespace tarnel
