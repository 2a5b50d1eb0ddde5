#include "app/window/fullscreen/tarnel_fullscreen_window.h"

#include "app/core/localization.h"
#include "app/window/preview_image_view.h"
#include "app/window/preview_toast_icon_badge_view.h"
#include "app/window/tarnel_theme.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <algorithm>

namespace tarnel
{
namespace
{

using namespace TarnelTheme;

// Placement of the overlays, in logical pixels from the root's edges.
constexpr int messageSideMargin = 60;
constexpr int messageMaxLines = 3;
constexpr int barInset = 24;
constexpr int barHeight = 32;
constexpr int barMinWidth = 164;
constexpr int barMaxWidth = 420;
constexpr int barBorder = 1;
constexpr int badgeLeading = 10;
constexpr int badgeToMessage = 9;
constexpr int messageTrailing = 12;
constexpr int hintTop = 4;
constexpr int hintMinWidth = 260;
constexpr int hintHeight = 30;
constexpr double fadeStepSeconds = 1.0 / 60.0;

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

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

    root_ = new QWidget(this);
    root_->setPalette(black);
    root_->setAutoFillBackground(true);
    root_->installEventFilter(this);

    // Stacked back to front: image, "no camera" message, toast bar, hint.
    imageView_ = new PreviewImageView(root_);
    buildOverlays();
    buildHint();
    setFocusProxy(imageView_);
}

TarnelFullscreenWindow::~TarnelFullscreenWindow()
{
    hintDelay_->stop();
    hintFade_->stop();
}

void TarnelFullscreenWindow::buildOverlays()
{
    disconnectedLabel_ = new QLabel(root_);
    disconnectedLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    disconnectedLabel_->setAlignment(Qt::AlignCenter);
    disconnectedLabel_->setWordWrap(true);
    disconnectedLabel_->setFont(systemFont(22, QFont::DemiBold));
    disconnectedLabel_->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 0.18);"
                                                     " border-radius: 9px; padding: 12px 18px; }"));
    disconnectedLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    disconnectedLabel_->hide();

    actionBar_ = new QFrame(root_);
    actionBar_->setObjectName(QStringLiteral("actionBar"));
    actionBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *barLayout = new QHBoxLayout(actionBar_);
    // Measured from the bar's outer edge, its border included.
    barLayout->setContentsMargins(badgeLeading - barBorder, 0, messageTrailing - barBorder, 0);
    barLayout->setSpacing(badgeToMessage);
    actionIconBadge_ = new PreviewToastIconBadgeView(actionBar_);
    actionMessageLabel_ = new QLabel(actionBar_);
    actionMessageLabel_->setFont(systemFont(13, QFont::DemiBold));
    actionMessageLabel_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(primaryText)));
    actionMessageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    barLayout->addWidget(actionIconBadge_, 0, Qt::AlignVCenter);
    barLayout->addWidget(actionMessageLabel_, 1, Qt::AlignVCenter);
    actionBar_->setGraphicsEffect(new QGraphicsOpacityEffect(actionBar_));
    // Changes of the message resize the bar.
    actionBar_->installEventFilter(this);
    QColor border = successGreen;
    border.setAlphaF(0.58f);
    setActionBarLook(border, 1.0);
    actionBar_->hide();
}

void TarnelFullscreenWindow::buildHint()
{
    hint_ = new QLabel(localized(QStringLiteral("按 Esc 退出全屏预览"),
                                 QStringLiteral("Press Esc to exit fullscreen preview")),
                       root_);
    hint_->setFont(systemFont(16, QFont::DemiBold));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 0.56);"
                                        " border: 1px solid rgba(255, 255, 255, 0.18); border-radius: 10px;"
                                        " padding: 0px 14px; }"));
    auto *hintOpacity = new QGraphicsOpacityEffect(hint_);
    hintOpacity->setOpacity(1.0);
    hint_->setGraphicsEffect(hintOpacity);

    QPointer<TarnelFullscreenWindow> self(this);
    hintDelay_->start(hintVisibleSeconds, false, [self] {
        if (!self || !self->hint_)
            return;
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
    const double progress = (scheduler_.now() - hintFadeStart_) / hintFadeSeconds;
    if (progress >= 1.0 - 1e-9) {
        hintFade_->stop();
        delete hint_.data();
        return;
    }
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(hint_->graphicsEffect()))
        effect->setOpacity(std::clamp(1.0 - progress, 0.0, 1.0));
}

void TarnelFullscreenWindow::setActionBarLook(const QColor &border, double alpha)
{
    actionBarBorder_ = border;
    actionBarAlpha_ = alpha;
    actionBar_->setStyleSheet(
        QStringLiteral("QFrame#actionBar { background: rgba(8, 8, 8, 0.88); border: %1px solid %2;"
                       " border-radius: 11px; }")
            .arg(barBorder)
            .arg(cssColor(border)));
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(actionBar_->graphicsEffect()))
        effect->setOpacity(alpha);
}

QScreen *TarnelFullscreenWindow::screenFor(const QWidget *mainWindow)
{
    if (mainWindow) {
        if (QScreen *screen = mainWindow->screen())
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

void TarnelFullscreenWindow::presentOn(QScreen *screen)
{
    // The screen is chosen before the native window exists, so that a Wayland compositor, which
    // lets no client place its windows, puts the full-screen surface on that output too.
    setScreen(screen);
    setGeometry(screen->geometry());
    showFullScreen();
    raise();
    activateWindow();
    imageView_->setFocus(Qt::ActiveWindowFocusReason);
}

void TarnelFullscreenWindow::relayout()
{
    const QRect area = rect();
    root_->setGeometry(area);
    imageView_->setGeometry(area);

    {
        const int widest = std::max(0, area.width() - 2 * messageSideMargin);
        const QMargins padding = disconnectedLabel_->contentsMargins();
        const int natural = disconnectedLabel_->fontMetrics()
                                .boundingRect(QRect(0, 0, 100000, 100000), 0, disconnectedLabel_->text())
                                .width() +
                            36 + padding.left() + padding.right();
        const int width = std::min(natural, widest);
        const int lineHeight = disconnectedLabel_->fontMetrics().lineSpacing();
        const int height =
            std::min(disconnectedLabel_->heightForWidth(width), lineHeight * messageMaxLines + 24);
        disconnectedLabel_->setGeometry(area.center().x() - width / 2, area.center().y() - height / 2, width,
                                        std::max(height, 0));
    }
    {
        const int wanted = badgeLeading + actionIconBadge_->width() + badgeToMessage +
                           actionMessageLabel_->sizeHint().width() + messageTrailing;
        const int width = std::clamp(wanted, barMinWidth, barMaxWidth);
        actionBar_->setGeometry(area.left() + barInset, area.top() + barInset, width, barHeight);
    }
    if (hint_) {
        const int width = std::max(hintMinWidth, hint_->sizeHint().width());
        hint_->setGeometry(area.center().x() - width / 2, area.top() + hintTop, width, hintHeight);
    }
}

void TarnelFullscreenWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onEscapePressed)
            onEscapePressed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TarnelFullscreenWindow::closeEvent(QCloseEvent *event)
{
    // The owner decides: it takes the window away (and deletes it later).
    if (auto closing = onCloseRequested) {
        event->ignore();
        closing();
        return;
    }
    QWidget::closeEvent(event);
}

void TarnelFullscreenWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool TarnelFullscreenWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && (watched == actionBar_ || watched == root_))
        relayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnel
