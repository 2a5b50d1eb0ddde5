/*
 * Keeps the status label showing either the steady text or a transient one. The steady setters
 * store both language versions and cancel any pending restore. The transient setters show a text
 * and start the reset timer, whose callback puts the steady text back in the language current at
 * that moment. Every text shown is also recorded in the recent-status history.
 */
#include "app/window/status/status_line.h"

#include "app/core/localization.h"
#include "app/core/thread_checks.h"

#include <QLabel>
#include <QPointer>

namespace tarnel
{
namespace
{

// The fixed display time for already-localized texts; the seconds passed to
// showTransientStatusText are ignored in favour of it.
constexpr double transientStatusTextSeconds = 5.0;

} // namespace

StatusLine::StatusLine(QLabel *label, UiScheduler &scheduler, QObject *parent)
    : QObject(parent), label_(label), statusResetTimer_(scheduler.createTimer(this))
{
}

StatusLine::~StatusLine() = default;

void StatusLine::setSteadyStatus(const QString &zh, const QString &en)
{
    TARNEL_ASSERT_UI_THREAD();
    // Stopping the timer first keeps a pending transient restore from later overwriting this new
    // steady text.
    statusResetTimer_->stop();
    steadyStatusChinese_ = zh;
    steadyStatusEnglish_ = en;
    const QString text = localized(zh, en);
    label_->setText(text);
    recordRecentStatus(text);
}

void StatusLine::setSteadyStatusText(const QString &text)
{
    TARNEL_ASSERT_UI_THREAD();
    statusResetTimer_->stop();
    // The same text is stored for both languages, so a later relabel or restore shows it
    // unchanged.
    steadyStatusChinese_ = text;
    steadyStatusEnglish_ = text;
    label_->setText(text);
    recordRecentStatus(text);
}

void StatusLine::showTransientStatus(const QString &zh, const QString &en, double seconds)
{
    showTransientStatusFor(localized(zh, en), seconds);
}

void StatusLine::showTransientStatusText(const QString &text, double)
{
    showTransientStatusFor(text, transientStatusTextSeconds);
}

void StatusLine::showTransientStatusFor(const QString &text, double seconds)
{
    TARNEL_ASSERT_UI_THREAD();
    statusResetTimer_->stop();
    label_->setText(text);
    recordRecentStatus(text);
    // The QPointer lets the timer callback do nothing if the line has been destroyed before it
    // fires.
    QPointer<StatusLine> self(this);
    statusResetTimer_->start(seconds, false, [self] {
        if (self)
            self->label_->setText(localized(self->steadyStatusChinese_, self->steadyStatusEnglish_));
    });
}

QString StatusLine::text() const
{
    return label_->text();
}

void StatusLine::relabel()
{
    // While a transient text is up, it is left alone; its restore will pick the current language
    // anyway.
    if (!statusResetTimer_->isActive())
        label_->setText(localized(steadyStatusChinese_, steadyStatusEnglish_));
}

} // namespace tarnel
