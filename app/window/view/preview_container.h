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
    // Places the contents; a container of another shape (the fullscreen preview) places them
    // its own way.
    virtual void relayoutOverlays();

  protected:
    void resizeEvent(QResizeEvent *event) override;

    PreviewImageView *previewView() const { return preview_; }
    QLabel *blackMessage() const { return blackMessage_; }
    QFrame *actionBar() const { return actionBar_; }
    QLabel *recordingLabel() const { return recordingLabel_; }

  private:
    PreviewImageView *preview_ = nullptr;
    QLabel *blackMessage_ = nullptr;
    QFrame *actionBar_ = nullptr;
    QLabel *recordingLabel_ = nullptr;
};

} // namespace tarnel
