#pragma once
// The preview's image view: shows one image scaled proportionally to fit (up or down) on black,
// reports a double click through an optional callback, and takes the keyboard focus as soon as
// it is in a window, so that the keys reach the application's key filter, which also reads
// Escape. UI thread.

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

    void setImage(const QImage &image);
    void clearImage() { setImage(QImage()); }
    const QImage &image() const { return image_; }
    bool hasImage() const { return !image_.isNull(); }

    // Where the image is drawn inside the view (aspect ratio kept, centred).
    QRectF imageRect() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    QImage image_;
};

} // namespace tarnel
