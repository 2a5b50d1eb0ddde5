#pragma once
// Follows the device pixels of the largest surface showing the preview: the main preview
// view, or the fullscreen view while it is open. Its contents rectangle times its device
// pixel ratio, told again on every resize, show and screen change.
//
// Thread: UI thread only.

#include "app/camera/view_geometry.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace tarnel
{

class PreviewSurfaceWatcher : public QObject
{
    Q_OBJECT
  public:
    // `mainView` is borrowed; it may go away first.
    explicit PreviewSurfaceWatcher(QWidget *mainView, QObject *parent = nullptr);

    // The fullscreen view while it is open; nullptr when it closes.
    void setFullscreenView(QWidget *view);

    // The surface now: empty before the view is laid out.
    PixelSize surface() const;

    // Told each time the surface changes.
    std::function<void(PixelSize)> onSurfaceChanged;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void check();

    QPointer<QWidget> main_;
    QPointer<QWidget> fullscreen_;
    PixelSize told_;
};

} // namespace tarnel
