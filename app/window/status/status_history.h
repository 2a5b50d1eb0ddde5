#pragma once
// The status lines kept for the diagnostic report: the last 24, oldest first, each stamped
// "[HH:mm:ss] " with the local time. UI thread.

#include <QStringList>
#include <QTime>

namespace tarnel
{

class StatusHistory
{
  public:
    static constexpr int capacity = 24;

    void record(const QString &text, const QTime &localTime = QTime::currentTime());
    const QStringList &entries() const { return entries_; }

  private:
    QStringList entries_;
};

} // namespace tarnel
