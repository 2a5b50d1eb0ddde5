#pragma once
// A row of mutually exclusive rounded segments (like a macOS segmented control): one or none
// selected, a signal when the user picks one. UI thread.

#include <QButtonGroup>
#include <QFrame>
#include <QStringList>

class QPushButton;

namespace tarnel
{

class SegmentedControl : public QFrame
{
    Q_OBJECT
  public:
    explicit SegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    int segmentCount() const;
    // -1 when no segment is selected.
    int selectedSegment() const;
    // Selects without emitting; -1 clears the selection.
    void setSelectedSegment(int index);
    void setLabel(int index, const QString &text);
    QString label(int index) const;
    QPushButton *segmentButton(int index) const;

  signals:
    // The user picked a segment.
    void selectionChanged(int index);

  private:
    QButtonGroup group_;
};

} // namespace tarnel
