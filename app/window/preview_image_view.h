#pragma once
// The preview's image view: shows one image scaled proportionally to fit (up or down) on black,
// reports a double click and the Escape key through optional callbacks, and takes the keyboard
// focus as soon as it is in a window. UI thread.

#include <QImage>
#include <QWidget>
#include <functional>

namespace tarnel
{

class PreviewImageView : public QWidget
{
    Q_OBJECT
  public:
    explicit PreviewImageView(QWidget *parent = nullptr);

    std::function<void()> onDoubleClick;
    std::function<void()> onEscapePressed;

    void setImage(const QImage &image);
    void clearImage() { setImage(QImage()); }
    const QImage &image() const { return image_; }
    bool hasImage() const { return !image_.isNull(); }

    // Where the image is drawn inside the view (aspect ratio kept, centred).
    QRectF imageRect() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    QImage image_;
};

} // namespace tarnel
