// The fullscreen preview, the menu bar, the key filter and the shortcut help window: built with
// the window, the filter removed and the fullscreen window closed at teardown.

#include "app/window/main_window_controller.h"

#include "app/window/actions/window_actions.h"
#include "app/window/auxiliary/auxiliary_windows.h"
#include "app/window/fullscreen/fullscreen_preview.h"
#include "app/window/fullscreen/tarnel_fullscreen_window.h"
#include "app/window/menu/main_menu.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/shortcut_help/shortcut_help_window.h"
#include "app/window/view/preview_container.h"
#include "app/window/view/preview_image_view.h"
#include "app/window/view/preview_surface_watcher.h"
#include "app/window/view/view_state.h"

#include <QLayout>
#include <QMenuBar>

namespace tarnel
{

void MainWindowController::installFullscreenMenuAndKeys()
{
    fullscreen_ =
        std::make_unique<FullscreenPreview>(window_, widgets_.preview->imageView(), *env_.scheduler);
    // The fullscreen surface shows what the main preview shows, from the moment it opens.
    // Preview images are made for the fullscreen view's pixels while it is open.
    previewSurface_ = std::make_unique<PreviewSurfaceWatcher>(widgets_.preview->imageView());
    previewSurface_->onSurfaceChanged = [this](PixelSize surface) { view_->setPreviewSurface(surface); };
    connect(fullscreen_.get(), &FullscreenPreview::opened, this, [this](TarnelFullscreenWindow *window) {
        overlays_->addSurface(&window->surface());
        previewSurface_->setFullscreenView(window->imageView());
    });
    connect(fullscreen_.get(), &FullscreenPreview::closed, this, [this](TarnelFullscreenWindow *window) {
        overlays_->removeSurface(&window->surface());
        previewSurface_->setFullscreenView(nullptr);
    });

    shortcutHelp_ = std::make_unique<ShortcutHelp>(window_);

    menuBar_ = new QMenuBar(window_);
    window_->layout()->setMenuBar(menuBar_);
    installMainMenu();

    if (!keyboardMonitor_)
        keyboardMonitor_ = std::make_unique<KeyboardShortcutFilter>(*this);
}

void MainWindowController::installMainMenu()
{
    buildMainMenu(*menuBar_, [this](WindowCommand command) { return actions_->action(command); });
}

void MainWindowController::enterFullscreenPreview()
{
    fullscreen_->enterFullscreenPreview();
}

void MainWindowController::exitFullscreenPreview()
{
    fullscreen_->exitFullscreenPreview();
}

void MainWindowController::fullscreenClicked()
{
    fullscreen_->fullscreenClicked();
}

void MainWindowController::showKeyboardShortcuts()
{
    shortcutHelp_->showKeyboardShortcuts();
}

bool MainWindowController::auxiliaryWindowVisible() const
{
    return shortcutHelp_->isVisible() || auxiliary_->aboutWindowVisible();
}

bool MainWindowController::fullscreenPreviewOpen() const
{
    return fullscreen_->isOpen();
}

void MainWindowController::performShortcut(WindowCommand command)
{
    actions_->trigger(command);
}

} // namespace tarnel
