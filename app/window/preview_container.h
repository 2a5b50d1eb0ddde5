#pragma once
// The rounded dark frame around the live preview. It holds the image view (inset 8) and the
// overlays drawn over it: the black message in the centre, the toast bar near the bottom and
// the recording label at the top left, and places them whenever its size or their text
// changes. UI thread.

#include <QFrame>

class QLabel;

namespace tarnel
{

class PreviewImageView;

class PreviewContainer : public QFrame
{
    Q_OBJECT
  public:
    explicit PreviewContainer(QWidget *parent = nullptr);

    void setContents(PreviewImageView *preview, QLabel *blackMessage, QFrame *actionBar,
                     QLabel *recordingLabel);
    void relayoutOverlays();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    PreviewImageView *preview_ = nullptr;
    QLabel *blackMessage_ = nullptr;
    QFrame *actionBar_ = nullptr;
    QLabel *recordingLabel_ = nullptr;
};

} // namespace tarnel
