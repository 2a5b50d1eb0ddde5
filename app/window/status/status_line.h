#pragma once
// The status line of the window: a steady text, kept with both source texts so it follows a
// language switch, and transient texts that give way to it again after a while. Every text
// shown is added to the recent-status history that the diagnostic report lists.
//
// Thread: UI thread only. The restore delay runs on a UiTimer holding the line through a QPointer.

#include "app/core/ui_scheduler.h"
#include "app/window/status/status_history.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;

namespace tarnel
{

class StatusLine : public QObject
{
    Q_OBJECT
  public:
    // `label` is borrowed; it must outlive the line.
    StatusLine(QLabel *label, UiScheduler &scheduler, QObject *parent = nullptr);
    ~StatusLine() override;

    void setSteadyStatus(const QString &zh, const QString &en);
    // A text already in its final language (a camera or helper message).
    void setSteadyStatusText(const QString &text);
    void showTransientStatus(const QString &zh, const QString &en, double seconds);
    // A text already in its final language always stays for the same time, whatever is asked.
    void showTransientStatusText(const QString &text, double seconds);

    QString text() const;
    QStringList recentStatusMessages() const { return recentStatus_.entries(); }

    // Shows the steady text again in the current language (a transient text runs its course).
    void relabel();

  private:
    void showTransientStatusFor(const QString &text, double seconds);
    void recordRecentStatus(const QString &text) { recentStatus_.record(text); }

    QLabel *label_;
    std::unique_ptr<UiTimer> statusResetTimer_;
    QString steadyStatusChinese_ = QStringLiteral("就绪");
    QString steadyStatusEnglish_ = QStringLiteral("Ready");
    StatusHistory recentStatus_;
};

} // namespace tarnel
