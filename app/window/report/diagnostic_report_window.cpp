/*
 * A non-modal dialog that shows the report text in a read-only monospace view, with a heading, a
 * note, and a row of Copy and Close buttons. The owner puts the text in with setReportText.
 * reportText reads it back from the view, so copying takes exactly what the window shows. Copying
 * replaces the clipboard contents and then emits reportCopied.
 */
#include "app/window/report/diagnostic_report_window.h"

#include "app/window/widgets/auxiliary_window_style.h"
#include "app/window/widgets/tarnel_theme.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnel
{

using namespace TarnelTheme;

DiagnosticReportWindow::DiagnosticReportWindow(QWidget *parent) : QDialog(parent)
{
    // Qt deletes the dialog after it closes, so no pointer to it may be used after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("TARNEL Diagnostic Report"));
    setSizeGripEnabled(true);
    // The report is English: it reads left to right whatever the interface language.
    setLayoutDirection(Qt::LeftToRight);
    resize(760, 560);
    setMinimumSize(620, 420);
    auxiliary_window::applyWindowBackground(*this);

    auto *heading = auxiliary_window::label(QStringLiteral("TARNEL Diagnostic Report"),
                                            auxiliary_window::font(18, QFont::Bold), primaryText, this);
    auto *note = auxiliary_window::label(
        QStringLiteral(
            "Local report only. No data was uploaded. Use Control + Shift + D to open this support panel."),
        auxiliary_window::font(12), secondaryText, this);

    textView_ = new QPlainTextEdit(this);
    textView_->setObjectName(QStringLiteral("diagnosticTextView"));
    textView_->setReadOnly(true);
    // Together with read-only, these flags allow selecting text by mouse and keyboard but no
    // editing.
    textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // With no wrapping, each report line stays on one row and long lines scroll sideways.
    textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A pixel size keeps the text the same size whatever point size the system's fixed font has.
    mono.setPixelSize(12);
    textView_->setFont(mono);
    textView_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 6px; }")
            .arg(cssColor(previewBackground), cssColor(bodyText), cssColor(border)));

    copyButton_ = auxiliary_window::pushButton(QStringLiteral("Copy Report"), this);
    // Copy never becomes the default button, while Close is the default, so pressing Enter closes
    // the window instead of copying.
    copyButton_->setAutoDefault(false);
    closeButton_ = auxiliary_window::pushButton(QStringLiteral("Close"), this);
    closeButton_->setDefault(true);
    connect(copyButton_, &QPushButton::clicked, this, &DiagnosticReportWindow::copyReportToClipboard);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(copyButton_);
    buttons->addWidget(closeButton_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(0);
    column->addWidget(heading);
    column->addSpacing(4);
    column->addWidget(note);
    column->addSpacing(16);
    // The stretch factor 1 gives all extra height to the text view when the window is resized.
    column->addWidget(textView_, 1);
    column->addSpacing(16);
    column->addLayout(buttons);
}

void DiagnosticReportWindow::setReportText(const QString &text)
{
    textView_->setPlainText(text);
}

QString DiagnosticReportWindow::reportText() const
{
    return textView_->toPlainText();
}

void DiagnosticReportWindow::copyReportToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the new text is set. reportCopied is emitted only after
    // setText has returned.
    clipboard->clear();
    clipboard->setText(reportText());
    emit reportCopied();
}

} // namespace tarnel
