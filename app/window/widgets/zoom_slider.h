#pragma once
// The zoom slider: a thin groove whose filled part runs from the minimum's end to the handle,
// on the right in right-to-left languages as well. UI thread.

#include <QSlider>

namespace tarnel
{

class ZoomSlider : public QSlider
{
    Q_OBJECT
  public:
    explicit ZoomSlider(QWidget *parent = nullptr);

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void applyGrooveStyle();
};

} // namespace tarnel
