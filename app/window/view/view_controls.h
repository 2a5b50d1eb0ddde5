#pragma once
// The view controls of the window's column: the Horizontal Mirror switch (its label and box
// toggle it too) and the rotation control. Each change goes to the view state and is announced
// by a short toast over the preview.
//
// Thread: UI thread only.

#include <QObject>

namespace tarnel
{

struct MainWindowWidgets;
class PreviewOverlayPresenter;
class ViewState;

class ViewControls : public QObject
{
    Q_OBJECT
  public:
    // The widgets and parts are borrowed and must outlive the controls. The controls start out
    // showing the view state's mirror and rotation.
    ViewControls(const MainWindowWidgets &widgets, ViewState &view, PreviewOverlayPresenter &overlays,
                 QObject *parent = nullptr);

    // What the switch does when clicked.
    void toggleMirror();
    // Selects the rotation control's segment (0, 90, 180, 270 degrees) as if clicked.
    void rotateToSegment(int segment);

  private:
    void mirrorChanged();
    void rotationChanged();

    const MainWindowWidgets &widgets_;
    ViewState &view_;
    PreviewOverlayPresenter &overlays_;
};

} // namespace tarnel
