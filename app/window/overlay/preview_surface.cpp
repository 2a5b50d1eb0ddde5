/*
 * Builds an image view and three overlay widgets inside one PreviewContainer, hands them to the
 * container for placement, and later updates them and asks it to relayout. Each public method
 * checks isAlive first, so calls after the container is deleted do nothing. The action bar's
 * border colour and opacity are kept in barBorder_ and barAlpha_ and applied together by
 * applyActionBarStyle.
 */
#include "app/window/overlay/preview_surface.h"

#include "app/window/overlay/preview_toast_icon_badge_view.h"
#include "app/window/view/preview_container.h"
#include "app/window/view/preview_image_view.h"
#include "app/window/widgets/tarnel_theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace tarnel
{
namespace
{

using namespace TarnelTheme;

// Shared look of the centred overlay labels; backgroundAlpha is written with two decimals, e.g.
// 0.18 gives "rgba(0, 0, 0, 0.18)". The labels let mouse events through and start hidden.
void styleOverlayLabel(QLabel *label, int fontSize, QFont::Weight weight, const QColor &textColor,
                       double backgroundAlpha)
{
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(systemFont(fontSize, weight));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(0, 0, 0, %2);"
                                        " border-radius: 9px; padding: 12px 18px; }")
                             .arg(cssColor(textColor), QString::number(backgroundAlpha, 'f', 2)));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
}

} // namespace

PreviewSurface::PreviewSurface(PreviewContainer *container) : container_(container)
{
    // Every widget is a Qt child of the container, which deletes them; the surface only keeps raw
    // pointers, guarded through container_.
    view_ = new PreviewImageView(container);

    blackMessage_ = new QLabel(container);
    styleOverlayLabel(blackMessage_, 22, QFont::DemiBold, Qt::white, 0.18);
    blackMessage_->setWordWrap(true);

    // Red text on a darker (0.62) background than the black message.
    recordingLabel_ = new QLabel(container);
    styleOverlayLabel(recordingLabel_, 13, QFont::Bold, recordRed, 0.62);

    // The toast bar: badge and one line of text on a near-black rounded bar.
    actionBar_ = new QFrame(container);
    actionBar_->setObjectName(QStringLiteral("actionBar"));
    actionBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *barLayout = new QHBoxLayout(actionBar_);
    barLayout->setContentsMargins(12, 8, 14, 8);
    barLayout->setSpacing(8);
    badge_ = new PreviewToastIconBadgeView(actionBar_);
    actionMessage_ = new QLabel(actionBar_);
    actionMessage_->setFont(systemFont(13, QFont::DemiBold));
    actionMessage_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(primaryText)));
    actionMessage_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The Maximum horizontal policy keeps the text from growing past its size hint, so the bar
    // stays as wide as its message.
    actionMessage_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    barLayout->addWidget(badge_, 0, Qt::AlignVCenter);
    barLayout->addWidget(actionMessage_, 1, Qt::AlignVCenter);
    // The bar owns the opacity effect; applyActionBarStyle finds it again and sets barAlpha_, so
    // alpha 0 hides the bar while it stays laid out.
    actionBar_->setGraphicsEffect(new QGraphicsOpacityEffect(actionBar_));
    // Same default border as the presenter's bar_ (green at 0.58).
    barBorder_ = successGreen;
    barBorder_.setAlphaF(0.58f);
    applyActionBarStyle();
    actionBar_->hide();

    container->setContents(view_, blackMessage_, actionBar_, recordingLabel_);
}

void PreviewSurface::setImage(const QImage &image)
{
    if (isAlive())
        view_->setImage(image);
}

bool PreviewSurface::hasImage() const
{
    return isAlive() && view_->hasImage();
}

bool PreviewSurface::blackMessageShown() const
{
    // isVisibleTo reports whether the label is shown within the container, even while the
    // container's window is hidden.
    return isAlive() && blackMessage_->isVisibleTo(container_);
}

bool PreviewSurface::actionBarShown() const
{
    return isAlive() && actionBar_->isVisibleTo(container_);
}

void PreviewSurface::showBlackMessage(const QString &text)
{
    if (!isAlive())
        return;
    // The message replaces the picture: the view is cleared and both bars are hidden, with the
    // message raised on top.
    view_->clearImage();
    blackMessage_->setText(text);
    blackMessage_->show();
    blackMessage_->raise();
    actionBar_->hide();
    recordingLabel_->hide();
    container_->relayoutOverlays();
}

void PreviewSurface::hideBlackMessage()
{
    if (isAlive())
        blackMessage_->hide();
}

void PreviewSurface::showActionBar(const PreviewBarContent &content)
{
    if (!isAlive())
        return;
    barBorder_ = content.border;
    badge_->setSymbol(content.symbol);
    badge_->setAccentColor(content.accent);
    actionMessage_->setText(content.message);
    // The bar and the recording label never show together; showing the bar hides the label.
    recordingLabel_->hide();
    barAlpha_ = content.alpha;
    applyActionBarStyle();
    actionBar_->show();
    actionBar_->raise();
    container_->relayoutOverlays();
}

void PreviewSurface::setActionBarAlpha(double alpha)
{
    if (!isAlive())
        return;
    // Only the opacity changes; a hidden bar stays hidden.
    barAlpha_ = alpha;
    applyActionBarStyle();
}

void PreviewSurface::hideActionBar()
{
    if (isAlive())
        actionBar_->hide();
}

void PreviewSurface::applyActionBarStyle()
{
    // The border colour is part of the style sheet, so the sheet is rebuilt on each change.
    actionBar_->setStyleSheet(
        QStringLiteral("QFrame#actionBar { background: rgba(8, 8, 8, 0.88); border: 1px solid %1;"
                       " border-radius: 11px; }")
            .arg(cssColor(barBorder_)));
    // qobject_cast returns null if the effect was replaced or removed, and then the opacity is
    // left alone.
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(actionBar_->graphicsEffect()))
        effect->setOpacity(barAlpha_);
}

} // namespace tarnel
