/*
 * Connects the mirror switch, its label and box, and the rotation segmented control to the view
 * state, and announces each change with a toast. Clicks on the label or box go through an event
 * filter that flips the switch. Those clicks and the switch's own click all end in mirrorChanged,
 * which reads the switch, stores the value in the view state and shows the toast. Rotation reads
 * the selected segment and maps it through the angle table.
 */
#include "app/window/view/view_controls.h"

#include "app/core/localization.h"
#include "app/window/layout/main_window_widgets.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/texts/window_texts.h"
#include "app/window/view/view_state.h"
#include "app/window/widgets/segmented_control.h"
#include "app/window/widgets/toggle_switch.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace tarnel
{
namespace
{

// How long each mirror and rotation toast stays up, in seconds.
constexpr double viewToastSeconds = 1.5;
// Indexed by segment, so segment 2 is 180 degrees.
constexpr int rotationAngles[] = {0, 90, 180, 270};

// Makes a label and its box toggle the mirror switch when clicked.
class ClickForwarder : public QObject
{
  public:
    ClickForwarder(QObject *parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action))
    {
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Acts on a left-button release and swallows it, so the watched widget does not also
        // handle the release.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            action_();
            return true;
        }
        return false;
    }

  private:
    std::function<void()> action_;
};

int segmentForDegrees(int degrees)
{
    // The inverse of rotationAngles; any other value, such as 45, selects segment 0.
    return degrees == 90 ? 1 : degrees == 180 ? 2 : degrees == 270 ? 3 : 0;
}

} // namespace

ViewControls::ViewControls(const MainWindowWidgets &widgets, ViewState &view,
                           PreviewOverlayPresenter &overlays, QObject *parent)
    : QObject(parent), widgets_(widgets), view_(view), overlays_(overlays)
{
    // clicked fires on user clicks but not on setChecked, so the start-up sync below stores
    // nothing and shows no toast.
    connect(widgets_.mirrorSwitch, &QAbstractButton::clicked, this, &ViewControls::mirrorChanged);
    // Parented to the controls, so they own it; one filter serves both widgets.
    auto *forwarder = new ClickForwarder(this, [this] { toggleMirror(); });
    widgets_.mirrorCheckboxTitleLabel->installEventFilter(forwarder);
    widgets_.mirrorBox->installEventFilter(forwarder);
    connect(widgets_.rotationSegmented, &SegmentedControl::selectionChanged, this,
            &ViewControls::rotationChanged);

    widgets_.mirrorSwitch->setChecked(view_.horizontalMirror());
    widgets_.rotationSegmented->setSelectedSegment(segmentForDegrees(view_.rotationDegrees()));
}

void ViewControls::toggleMirror()
{
    // setChecked does not emit clicked, so mirrorChanged is called by hand to store the value and
    // show the toast.
    widgets_.mirrorSwitch->setChecked(!widgets_.mirrorSwitch->isChecked());
    mirrorChanged();
}

void ViewControls::rotateToSegment(int segment)
{
    widgets_.rotationSegmented->setSelectedSegment(segment);
    // Called directly, so the rotation and toast follow the segment just set.
    rotationChanged();
}

void ViewControls::mirrorChanged()
{
    const bool on = widgets_.mirrorSwitch->isChecked();
    view_.setHorizontalMirror(on);
    const QString state = on ? localizedUiText(QStringLiteral("On")) : localizedUiText(QStringLiteral("Off"));
    overlays_.showPreviewToast(QStringLiteral("="),
                               localizedUiText(QStringLiteral("Horizontal Mirror")) + QStringLiteral("  ") +
                                   state,
                               QStringLiteral("mirror"), viewToastSeconds, false);
}

void ViewControls::rotationChanged()
{
    const int segment = widgets_.rotationSegmented->selectedSegment();
    // A segment outside 0 to 3 leaves the rotation unchanged, but the toast still shows with the
    // current angle.
    if (segment >= 0 && segment < 4)
        view_.setRotationDegrees(rotationAngles[segment]);
    overlays_.showPreviewToast(QStringLiteral("\u21BB"),
                               localizedUiText(QStringLiteral("Rotation")) + QStringLiteral("  ") +
                                   QString::number(view_.rotationDegrees()) + QStringLiteral("°"),
                               QStringLiteral("rotation"), viewToastSeconds, false);
}

} // namespace tarnel
