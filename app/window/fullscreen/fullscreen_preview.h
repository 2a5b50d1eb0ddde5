#pragma once
// Opening and closing the fullscreen preview. Opening builds a TarnelFullscreenWindow on the main
// window's screen, starting from the main preview's current image; every way out (a double
// click on the image, the toggle command, the desktop closing the window, and Escape, which the
// key filter turns into the exit command) comes back to exitFullscreenPreview(), which throws
// the window away. The preview is open exactly when
// fullscreenWindow is set; the seven fields are set and cleared together.
//
// The owner draws frames and overlays on the window's preview surface from opened() to closed(),
// as it does on the main preview.
//
// Thread: UI thread only.

#include <QObject>
#include <QPointer>

class QFrame;
class QLabel;
class QWidget;

namespace tarnel
{

class PreviewImageView;
class PreviewToastIconBadgeView;
class TarnelFullscreenWindow;
class UiScheduler;

class FullscreenPreview : public QObject
{
    Q_OBJECT
  public:
    // `mainWindow` chooses the screen and `mainPreview` gives the first image; both borrowed,
    // either may be gone by the time the preview opens.
    FullscreenPreview(QWidget *mainWindow, PreviewImageView *mainPreview, UiScheduler &scheduler,
                      QObject *parent = nullptr);
    ~FullscreenPreview() override;

    bool isOpen() const { return fullscreenWindow != nullptr; }

    // Opens the preview; nothing when it is open already or the system has no screen.
    void enterFullscreenPreview();
    // Closes it; nothing when it is not open.
    void exitFullscreenPreview();
    // Closes it when open, else opens it.
    void fullscreenClicked();

    TarnelFullscreenWindow *fullscreenWindow = nullptr;
    PreviewImageView *fullscreenImageView = nullptr;
    QWidget *fullscreenRootView = nullptr;
    QLabel *fullscreenDisconnectedLabel = nullptr;
    QFrame *fullscreenActionBar = nullptr;
    PreviewToastIconBadgeView *fullscreenActionIconBadge = nullptr;
    QLabel *fullscreenActionMessageLabel = nullptr;

  signals:
    // The window is on screen; its surface wants the main preview's current picture and overlays.
    void opened(TarnelFullscreenWindow *window);
    // The window is being thrown away (the fields are cleared already): draw on it no more.
    void closed(TarnelFullscreenWindow *window);

  private:
    QPointer<QWidget> mainWindow_;
    QPointer<PreviewImageView> mainPreview_;
    UiScheduler &scheduler_;
};

} // namespace tarnel
