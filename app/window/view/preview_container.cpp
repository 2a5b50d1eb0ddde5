/*
 * Places the preview image and its overlays inside the frame whenever contents are set or the
 * frame is resized. setContents stores four borrowed widgets, any of which may be null, and lays
 * them out at once. relayoutOverlays is virtual, so a subclass can place the same widgets
 * differently.
 */
#include "app/window/view/preview_container.h"

#include "app/window/view/preview_image_view.h"

#include <QLabel>
#include <algorithm>

namespace tarnel
{
namespace
{

constexpr int previewInset = 8;
constexpr int blackMessageMaxWidth = 620;
constexpr int actionBarBottomMargin = 22;
constexpr int actionBarMaxWidth = 560;

} // namespace

PreviewContainer::PreviewContainer(QWidget *parent) : QFrame(parent) {}

void PreviewContainer::setContents(PreviewImageView *preview, QLabel *blackMessage, QFrame *actionBar,
                                   QLabel *recordingLabel)
{
    preview_ = preview;
    blackMessage_ = blackMessage;
    actionBar_ = actionBar;
    recordingLabel_ = recordingLabel;
    relayoutOverlays();
}

void PreviewContainer::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    relayoutOverlays();
}

void PreviewContainer::relayoutOverlays()
{
    // The content area is the frame inset by 8 on every side; for example, an 800x600 frame gives
    // 784x584 starting at (8,8).
    const QRect content = rect().adjusted(previewInset, previewInset, -previewInset, -previewInset);
    if (preview_)
        preview_->setGeometry(content);
    if (blackMessage_) {
        // The message is at most 620 wide and keeps 24 clear on each side; with 784 of content
        // this gives min(620, 736) = 620. Its height comes from heightForWidth so wrapped text
        // fits, and is never below the minimum size hint.
        const int width = std::min(blackMessageMaxWidth, content.width() - 48);
        const int height = blackMessage_->heightForWidth(width);
        blackMessage_->setGeometry(content.center().x() - width / 2, content.center().y() - height / 2, width,
                                   std::max(height, blackMessage_->minimumSizeHint().height()));
    }
    if (actionBar_) {
        const QSize hint = actionBar_->sizeHint();
        // The bar's width is the smallest of its hint, 560 and the content width minus 32. It is
        // centred, with its bottom 22 above the content's bottom.
        const int width = std::min({hint.width(), actionBarMaxWidth, content.width() - 32});
        actionBar_->setGeometry(content.center().x() - width / 2,
                                content.bottom() - actionBarBottomMargin - hint.height(), width,
                                hint.height());
    }
    if (recordingLabel_) {
        // The label is first sized to its current text, then pinned 14 pixels inside the content's
        // top-left corner.
        recordingLabel_->adjustSize();
        recordingLabel_->move(content.left() + 14, content.top() + 14);
    }
}

} // namespace tarnel
