/*
 * Builds the frameless, always-on-top fullscreen window. A FullscreenRootView fills it, and a
 * PreviewSurface supplies the image view, the centred message label and the toast bar inside that
 * root; an exit hint label sits along the top. The root lays out its overlays on each
 * LayoutRequest. The window's event filter raises the hint again whenever the bar or message
 * changes stacking, and lays the overlays out again when the bar asks. The hint lives on two
 * scheduler timers: a delay, then a fade that steps the opacity down and finally deletes the
 * label. presentOn() shows the window, and closeEvent hands closing to onCloseRequested when it is
 * set.
 */
#include "app/window/fullscreen/tarnel_fullscreen_window.h"

#include "app/core/localization.h"
#include "app/window/overlay/preview_surface.h"
#include "app/window/overlay/preview_toast_icon_badge_view.h"
#include "app/window/view/preview_container.h"
#include "app/window/view/preview_image_view.h"
#include "app/window/widgets/tarnel_theme.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <algorithm>

namespace tarnel
{
namespace
{

// Placement of the overlays, in logical pixels from the screen's edges.
constexpr int messageSideMargin = 60;
// Caps the message's height at this many line spacings, plus 24, in relayoutOverlays().
constexpr int messageMaxLines = 3;
// The bar sits this far from the top and left edges; its width is held between barMinWidth and
// barMaxWidth.
constexpr int barInset = 24;
constexpr int barHeight = 32;
constexpr int barMinWidth = 164;
constexpr int barMaxWidth = 420;
// Subtracted from the bar's layout margins in the constructor, so badgeLeading and messageTrailing
// count from the bar's outer edge.
constexpr int barBorder = 1;
constexpr int badgeLeading = 10;
constexpr int badgeToMessage = 9;
constexpr int messageTrailing = 12;
constexpr int hintTop = 4;
constexpr int hintMinWidth = 260;
constexpr int hintHeight = 30;
// One fade step per 1/60 s; each step reads the scheduler clock, so a late step still lands at the
// right opacity.
constexpr double fadeStepSeconds = 1.0 / 60.0;

// The whole screen: the image fills it, the "no camera" message sits in the centre, the toast
// bar near the top left corner.
class FullscreenRootView : public PreviewContainer
{
  public:
    explicit FullscreenRootView(QWidget *parent) : PreviewContainer(parent)
    {
        setObjectName(QStringLiteral("fullscreenRoot"));
        setStyleSheet(QStringLiteral("QFrame#fullscreenRoot { background: black; border: none; }"));
    }

    void relayoutOverlays() override
    {
        const QRect area = rect();
        if (PreviewImageView *view = previewView())
            view->setGeometry(area);
        if (QLabel *message = blackMessage()) {
            // Leaves 60 px free on each side: on a 1920 px screen widest is 1800, and it is never
            // negative on a tiny window.
            const int widest = std::max(0, area.width() - 2 * messageSideMargin);
            const QMargins padding = message->contentsMargins();
            // Unwrapped text width plus the label's padding and 36 px of slack, so a short message
            // gets a box just wider than its text.
            const int natural =
                message->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, message->text()).width() +
                padding.left() + padding.right() + 36;
            const int width = std::min(natural, widest);
            const int tallest = message->fontMetrics().lineSpacing() * messageMaxLines + 24;
            // Height for that width, capped: with a 20 px line spacing tallest is 3 × 20 + 24 =
            // 84.
            const int height = std::clamp(message->heightForWidth(width), 0, tallest);
            message->setGeometry(area.center().x() - width / 2, area.center().y() - height / 2, width,
                                 height);
        }
        if (QFrame *bar = actionBar()) {
            const auto *badge = bar->findChild<PreviewToastIconBadgeView *>();
            const auto *text = bar->findChild<QLabel *>();
            // A 16 px badge and a 200 px text give 10 + 16 + 9 + 200 + 12 = 247; a missing child
            // counts as 0.
            const int wanted = badgeLeading + (badge ? badge->width() : 0) + badgeToMessage +
                               (text ? text->sizeHint().width() : 0) + messageTrailing;
            // Clamped to 164…420 px, so a lone badge still gets the minimum bar and a very long
            // message is held to 420.
            bar->setGeometry(area.left() + barInset, area.top() + barInset,
                             std::clamp(wanted, barMinWidth, barMaxWidth), barHeight);
        }
    }

  protected:
    bool event(QEvent *event) override
    {
        // A new text in the message asks for a new place.
        if (event->type() == QEvent::LayoutRequest)
            relayoutOverlays();
        return PreviewContainer::event(event);
    }
};

} // namespace

TarnelFullscreenWindow::TarnelFullscreenWindow(UiScheduler &scheduler)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      scheduler_(scheduler), hintDelay_(scheduler.createTimer(this)), hintFade_(scheduler.createTimer(this))
{
    setWindowTitle(QStringLiteral("TARNEL"));
    // Closing the main window behind it still ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // Stacked back to front: image, "no camera" message, toast bar, hint.
    root_ = new FullscreenRootView(this);
    surface_ = std::make_unique<PreviewSurface>(root_);
    QFrame *bar = surface_->actionBar();
    // Measured from the bar's outer edge, its border included.
    bar->layout()->setContentsMargins(badgeLeading - barBorder, 0, messageTrailing - barBorder, 0);
    bar->layout()->setSpacing(badgeToMessage);
    // The bar and the message come to the front when shown; the hint stays in front of them.
    bar->installEventFilter(this);
    surface_->blackMessageLabel()->installEventFilter(this);
    buildHint();
    // Focus given to the window goes to the image view, which presentOn() also focuses directly.
    setFocusProxy(surface_->imageView());
}

TarnelFullscreenWindow::~TarnelFullscreenWindow()
{
    // Both timers are stopped before the members are destroyed, so no delay or fade callback
    // starts during teardown.
    hintDelay_->stop();
    hintFade_->stop();
}

QWidget *TarnelFullscreenWindow::rootView() const
{
    return root_;
}

PreviewImageView *TarnelFullscreenWindow::imageView() const
{
    return surface_->imageView();
}

QLabel *TarnelFullscreenWindow::disconnectedLabel() const
{
    return surface_->blackMessageLabel();
}

QFrame *TarnelFullscreenWindow::actionBar() const
{
    return surface_->actionBar();
}

PreviewToastIconBadgeView *TarnelFullscreenWindow::actionIconBadge() const
{
    return surface_->actionBarBadge();
}

QLabel *TarnelFullscreenWindow::actionMessageLabel() const
{
    return surface_->actionBarMessageLabel();
}

void TarnelFullscreenWindow::buildHint()
{
    // Parented to root_ after the surface's widgets, so it stacks above them; resizeEvent() places
    // it.
    hint_ = new QLabel(localized(QStringLiteral("按 Esc 退出全屏预览"),
                                 QStringLiteral("Press Esc to exit fullscreen preview")),
                       root_);
    hint_->setFont(TarnelTheme::systemFont(16, QFont::DemiBold));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 0.56);"
                                        " border: 1px solid rgba(255, 255, 255, 0.18); border-radius: 10px;"
                                        " padding: 0px 14px; }"));
    // Owned by the label; fadeHintStep() lowers its opacity.
    auto *hintOpacity = new QGraphicsOpacityEffect(hint_);
    hintOpacity->setOpacity(1.0);
    hint_->setGraphicsEffect(hintOpacity);

    QPointer<TarnelFullscreenWindow> self(this);
    hintDelay_->start(hintVisibleSeconds, false, [self] {
        if (!self || !self->hint_)
            return;
        // The fade clock starts when the delay fires: for a window opened at t, the fade runs from
        // t + 2.2 s and the hint is deleted about 0.35 s later.
        self->hintFadeStart_ = self->scheduler_.now();
        self->hintFade_->start(fadeStepSeconds, true, [self] {
            if (self)
                self->fadeHintStep();
        });
    });
}

void TarnelFullscreenWindow::fadeHintStep()
{
    if (!hint_) {
        hintFade_->stop();
        return;
    }
    // Elapsed time over the fade length: 0.175 s into the fade gives progress 0.5 and opacity 0.5.
    const double progress = (scheduler_.now() - hintFadeStart_) / hintFadeSeconds;
    // The small epsilon ends the fade when rounding leaves progress just under 1.
    if (progress >= 1.0 - 1e-9) {
        hintFade_->stop();
        // Deleting the label nulls hint_, so hintLabel(), resizeEvent() and the event filter skip
        // it from then on.
        delete hint_.data();
        return;
    }
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(hint_->graphicsEffect()))
        effect->setOpacity(std::clamp(1.0 - progress, 0.0, 1.0));
}

QScreen *TarnelFullscreenWindow::screenFor(const QWidget *mainWindow)
{
    if (mainWindow) {
        if (QScreen *screen = mainWindow->screen())
            return screen;
    }
    // May be null when the system has no screen; FullscreenPreview then does not open.
    return QGuiApplication::primaryScreen();
}

void TarnelFullscreenWindow::presentOn(QScreen *screen)
{
    // The screen is chosen before the native window exists, so that a Wayland compositor, which
    // lets no client place its windows, puts the full-screen surface on that output too.
    setScreen(screen);
    // Geometry is set before showing, so the window starts at the screen's size; resizeEvent()
    // then stretches root_ and places the hint.
    setGeometry(screen->geometry());
    showFullScreen();
    raise();
    // Makes this the active window, which the key filter reads as the fullscreen view having the
    // keyboard, so Escape still works while other windows suspend shortcuts.
    activateWindow();
    surface_->imageView()->setFocus(Qt::ActiveWindowFocusReason);
}

void TarnelFullscreenWindow::closeEvent(QCloseEvent *event)
{
    // The owner decides: it takes the window away (and deletes it later).
    if (auto closing = onCloseRequested) {
        event->ignore();
        closing();
        return;
    }
    // Without an owner callback the window closes the usual way.
    QWidget::closeEvent(event);
}

void TarnelFullscreenWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    root_->setGeometry(rect());
    if (hint_) {
        // At least 260 px wide, centred, 4 px from the top: on a 1920 px window a 300 px hint
        // starts at x = 810.
        const int width = std::max(hintMinWidth, hint_->sizeHint().width());
        hint_->setGeometry((this->width() - width) / 2, hintTop, width, hintHeight);
    }
}

bool TarnelFullscreenWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Showing the bar or message raises it; raising the hint right after keeps the hint in front.
    if (event->type() == QEvent::ZOrderChange && hint_)
        hint_->raise();
    else if (event->type() == QEvent::LayoutRequest && watched == surface_->actionBar())
        root_->relayoutOverlays();
    // Nothing is consumed here; the event goes on to its target.
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnel
