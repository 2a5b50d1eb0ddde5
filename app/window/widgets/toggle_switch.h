#pragma once
// A small on/off switch: a rounded track with a sliding knob. UI thread.

#include <QAbstractButton>

namespace tarnel
{

class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
  public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(32, 18); }

  protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarnel
