#pragma once
// One place the preview is drawn: an image view in a PreviewContainer with the overlays over
// it (black message, toast bar with its badge, recording label). The main window has one; the
// fullscreen preview adds a second, and the overlay presenter draws the same state on each.
// The widgets belong to the container. UI thread.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>

#include "app/window/view/preview_container.h"

class QFrame;
class QLabel;

namespace tarnel
{

class PreviewImageView;
class PreviewToastIconBadgeView;

// The toast bar's look and text.
struct PreviewBarContent {
    QColor border;
    QString symbol;
    QColor accent;
    QString message;
    double alpha = 1.0;
};

class PreviewSurface
{
  public:
    // Builds the image view and the overlays inside `container`.
    explicit PreviewSurface(PreviewContainer *container);

    PreviewContainer *container() const { return container_; }
    PreviewImageView *imageView() const { return view_; }
    QLabel *blackMessageLabel() const { return blackMessage_; }
    QFrame *actionBar() const { return actionBar_; }
    QLabel *actionBarMessageLabel() const { return actionMessage_; }
    PreviewToastIconBadgeView *actionBarBadge() const { return badge_; }

    // False once the container has been deleted (the fullscreen window went away).
    bool isAlive() const { return !container_.isNull(); }

    void setImage(const QImage &image);
    bool hasImage() const;
    bool blackMessageShown() const;
    bool actionBarShown() const;

    void showBlackMessage(const QString &text);
    void hideBlackMessage();
    void showActionBar(const PreviewBarContent &content);
    void setActionBarAlpha(double alpha);
    void hideActionBar();

  private:
    void applyActionBarStyle();

    QPointer<PreviewContainer> container_;
    PreviewImageView *view_ = nullptr;
    QLabel *blackMessage_ = nullptr;
    QLabel *recordingLabel_ = nullptr;
    QFrame *actionBar_ = nullptr;
    PreviewToastIconBadgeView *badge_ = nullptr;
    QLabel *actionMessage_ = nullptr;
    QColor barBorder_;
    double barAlpha_ = 1.0;
};

} // namespace tarnel
