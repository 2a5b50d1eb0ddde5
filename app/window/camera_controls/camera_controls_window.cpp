/*
 * Builds and keeps up to date the camera controls window from a CameraControlsModel it owns. The
 * model's controlsChanged callback runs modelChanged. That rebuilds every row when the list of
 * control ids or widget kinds changes, and otherwise only refreshes values. Each row has a name
 * label plus a slider with a value label, a ToggleSwitch or a QComboBox, chosen by
 * presentCameraControl. User edits go to model_->setValue, while updating_ marks values written
 * from the model so the handlers do not send them back. A refused value shows a translated
 * message, which a scheduler timer clears after statusSeconds.
 */
#include "app/window/camera_controls/camera_controls_window.h"

#include "app/camera/camera_control_catalog.h"
#include "app/core/thread_checks.h"
#include "app/window/camera_controls/camera_control_texts.h"
#include "app/window/widgets/auxiliary_window_style.h"
#include "app/window/widgets/tarnel_theme.h"
#include "app/window/widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnel
{

namespace
{

using namespace TarnelTheme;
namespace texts = camera_control_texts;

// Fixed pixel sizes: the window width, the name column, the value column, and the gap kept from
// the main window when this window is placed beside it.
constexpr int windowWidth = 420;
constexpr int nameWidth = 150;
constexpr int valueWidth = 52;
constexpr int gapToMainWindow = 12;

// The filled part of the groove runs from the minimum, which is on the right in a
// right-to-left layout; the style sheet names the parts by side, not by value.
QString sliderStyle(Qt::LayoutDirection direction)
{
    // Picks which part of the groove is filled: "sub-page" in left-to-right layouts and "add-page"
    // in right-to-left ones. %6 appears twice, so the normal and the disabled fill both use the
    // chosen part.
    const QString filled =
        direction == Qt::RightToLeft ? QStringLiteral("add-page") : QStringLiteral("sub-page");
    return QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                          "QSlider::%6:horizontal { background: %2; border-radius: 2px; }"
                          "QSlider::handle:horizontal { width: 14px; margin: -6px 0; border-radius: 7px;"
                          " background: %3; border: 1px solid %4; }"
                          "QSlider::handle:horizontal:disabled { background: %5; }"
                          "QSlider::%6:horizontal:disabled { background: %4; }"
                          "QSlider:focus { outline: none; }")
        .arg(cssColor(buttonBackground), cssColor(blueButton), cssColor(primaryText), cssColor(buttonBorder),
             cssColor(mutedText), filled);
}

QString popUpStyle()
{
    // %2, the primary text colour, is used for both the box and its drop-down list.
    return QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                          " padding: 2px 8px; }"
                          "QComboBox:disabled { color: %4; }"
                          "QComboBox QAbstractItemView { background: %5; color: %2;"
                          " selection-background-color: %6; }")
        .arg(cssColor(buttonBackground), cssColor(primaryText), cssColor(buttonBorder), cssColor(mutedText),
             cssColor(cardBackground), cssColor(blueButton));
}

// Returned as an int so it can be stored in the (id, kind) pairs that modelChanged compares.
int widgetKind(const CameraControlInfo &control)
{
    return int(presentCameraControl(control).widget);
}

int clampedInt(std::int64_t value)
{
    // Device values are 64-bit but QSlider takes an int, so values beyond the int32 range are
    // pinned to its ends. For example, 5000000000 becomes 2147483647.
    return int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

CameraControlsWindow::CameraControlsWindow(std::shared_ptr<CameraControlsSession> session,
                                           UiScheduler &scheduler, QWidget *parent)
    : QWidget(parent, Qt::Window),
      model_(std::make_unique<CameraControlsModel>(std::move(session), scheduler)),
      statusTimer_(scheduler.createTimer(this))
{
    TARNEL_ASSERT_UI_THREAD();
    setObjectName(QStringLiteral("CameraControlsWindow"));
    setWindowModality(Qt::NonModal);
    auxiliary_window::applyWindowBackground(*this);
    setFixedWidth(windowWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);

    rowsPanel_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rowsPanel_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(10);
    layout->addWidget(rowsPanel_);

    // The placeholder and status labels start empty; retranslate fills in their text.
    placeholder_ = auxiliary_window::label({}, auxiliary_window::font(14), secondaryText, this);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setMinimumHeight(80);
    layout->addWidget(placeholder_);

    status_ = auxiliary_window::label({}, auxiliary_window::font(12), warningOrange, this);
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    resetButton_ = auxiliary_window::pushButton({}, this);
    resetButton_->setMinimumSize(120, 32);
    resetButton_->setMaximumSize(QWIDGETSIZE_MAX, 32);
    resetButton_->setAutoDefault(false);
    // The button takes focus only through Tab, so clicking Reset leaves keyboard focus on the
    // control that had it.
    resetButton_->setFocusPolicy(Qt::TabFocus);
    connect(resetButton_, &QPushButton::clicked, this, [this] { model_->resetToDefaults(); });
    buttons->addWidget(resetButton_);
    layout->addLayout(buttons);

    // The callbacks are in place before the first modelChanged. retranslate sets the fixed texts,
    // then modelChanged builds rows from whatever the model already holds.
    model_->controlsChanged = [this] { modelChanged(); };
    model_->refused = [this](const CameraControlRefusal &refusal) { showRefusal(refusal); };
    retranslate();
    modelChanged();
}

CameraControlsWindow::~CameraControlsWindow()
{
    TARNEL_ASSERT_UI_THREAD();
    // Cleared first, so nothing the model does while it is being destroyed later can call back
    // into this half-destroyed window.
    model_->controlsChanged = nullptr;
    model_->refused = nullptr;
}

void CameraControlsWindow::present(const QWidget *anchor)
{
    TARNEL_ASSERT_UI_THREAD();
    // The size is fixed before placing, so the width() and height() used below are final.
    adjustSize();
    // The window is placed only the first time it is shown. Later calls keep wherever the user
    // moved it and just raise it.
    if (!placed_) {
        placed_ = true;
        // A hidden or missing anchor gives an invalid rectangle, which leads to centring instead.
        QRect area = anchor && anchor->isVisible() ? anchor->frameGeometry() : QRect();
        const QScreen *screen =
            anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        if (area.isValid()) {
            // Beside the main window, on the side the text starts from, so both stay in view.
            const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
            // For example, a main window with right edge 1000 and a window width of 420 gives x =
            // 1012. If the available area ends at 1400, the limit is 1400 - 420 = 980, so x is
            // pulled back to 980.
            QPoint at(rightToLeft ? area.left() - gapToMainWindow - width() : area.right() + gapToMainWindow,
                      area.top());
            if (available.isValid()) {
                at.setX(std::clamp(at.x(), available.left(),
                                   std::max(available.left(), available.right() - width())));
                at.setY(std::clamp(at.y(), available.top(),
                                   std::max(available.top(), available.bottom() - height())));
            }
            move(at);
        } else {
            // With no visible anchor, the window is centred with no window to centre over.
            auxiliary_window::placeCentredOver(*this, nullptr);
        }
    }
    show();
    raise();
    activateWindow();
}

void CameraControlsWindow::retranslate()
{
    TARNEL_ASSERT_UI_THREAD();
    setWindowTitle(texts::text(texts::windowTitle));
    resetButton_->setText(texts::text(texts::resetToDefaults));
    placeholder_->setText(texts::text(texts::noCamera));
    // A refusal message that is still showing is redrawn in the new language from the SourceText
    // kept for it.
    status_->setText(statusMessage_ ? texts::text(*statusMessage_) : QString());
    status_->setVisible(statusMessage_.has_value());
    for (Row &row : rows_) {
        const CameraControlInfo *control = model_->control(row.id);
        // A row whose control the model no longer knows keeps its old texts.
        if (!control)
            continue;
        row.name->setText(texts::controlName(*control));
        if (row.popUp) {
            // Items are relabelled by position, within both counts, which relies on addRow having
            // added them in menuItems order.
            for (int i = 0; i < row.popUp->count() && i < int(control->menuItems.size()); ++i)
                row.popUp->setItemText(i, texts::menuItemText(control->menuItems[std::size_t(i)]));
        }
    }
}

QWidget *CameraControlsWindow::controlWidget(const std::string &key) const
{
    const Row *found = row(key);
    if (!found)
        return nullptr;
    if (found->slider)
        return found->slider;
    if (found->toggle)
        return found->toggle;
    return found->popUp;
}

QLabel *CameraControlsWindow::nameLabel(const std::string &key) const
{
    const Row *found = row(key);
    return found ? found->name : nullptr;
}

QLabel *CameraControlsWindow::valueLabel(const std::string &key) const
{
    const Row *found = row(key);
    return found ? found->value : nullptr;
}

QString CameraControlsWindow::statusText() const
{
    return status_->text();
}

const CameraControlsWindow::Row *CameraControlsWindow::row(const std::string &key) const
{
    // Finds the first row with the key by linear search; an unknown key gives null.
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row &r) { return r.key == key; });
    return found == rows_.end() ? nullptr : &*found;
}

void CameraControlsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the window is shown, focus goes to the first enabled control.
    focusFirstControl();
}

void CameraControlsWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a change of direction matters here: the slider style sheets name the filled part by
    // side, so they are rebuilt.
    if (event->type() != QEvent::LayoutDirectionChange)
        return;
    for (Row &row : rows_) {
        if (row.slider)
            row.slider->setStyleSheet(sliderStyle(layoutDirection()));
    }
}

void CameraControlsWindow::hideEvent(QHideEvent *event)
{
    // The model is told editing is over before the window hides, as it is when a slider is
    // released.
    model_->finishEditing();
    QWidget::hideEvent(event);
}

void CameraControlsWindow::modelChanged()
{
    // The shape is the ordered list of (id, widget kind) pairs. A camera with different controls
    // changes it and forces a rebuild, while new values alone only update the existing rows.
    std::vector<std::pair<std::uint32_t, int>> shape;
    for (const auto &control : model_->controls())
        shape.emplace_back(control.id, widgetKind(control));
    if (shape != shape_) {
        shape_ = std::move(shape);
        rebuildRows();
    } else {
        updateRows();
    }
    // The placeholder takes the rows' place when there is no camera or no rows were built.
    const bool hasControls = model_->hasCamera() && !rows_.empty();
    rowsPanel_->setVisible(hasControls);
    placeholder_->setVisible(!hasControls);
    resetButton_->setEnabled(hasControls);
    // The window is resized to fit only while it is visible; present resizes it before showing.
    if (isVisible())
        adjustSize();
}

void CameraControlsWindow::rebuildRows()
{
    // Checked before the rows are deleted, because deleting the focused widget loses the focus.
    // Afterwards, focus goes to the first control if it had been in the rows or the window is
    // visible.
    const bool hadFocus = rowsPanel_->isAncestorOf(QApplication::focusWidget());
    // Deletes every row's line widget together with its children; the Row entries pointing into
    // them are dropped next.
    for (QWidget *child : rowsPanel_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    rows_.clear();
    for (const auto &control : model_->controls())
        addRow(control);
    if (hadFocus || isVisible())
        focusFirstControl();
}

void CameraControlsWindow::addRow(const CameraControlInfo &control)
{
    auto *line = new QWidget(rowsPanel_);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    Row row;
    row.id = control.id;
    row.key = control.key;
    row.name =
        auxiliary_window::label(texts::controlName(control), auxiliary_window::font(13), bodyText, line);
    row.name->setFixedWidth(nameWidth);
    row.name->setWordWrap(true);
    layout->addWidget(row.name);
    // The id is captured by value in the handlers below, because the local Row is copied into
    // rows_.
    const std::uint32_t id = control.id;
    switch (presentCameraControl(control).widget) {
    case CameraControlWidget::Slider: {
        row.slider = new QSlider(Qt::Horizontal, line);
        row.slider->setStyleSheet(sliderStyle(layoutDirection()));
        row.slider->setFocusPolicy(Qt::StrongFocus);
        row.slider->setRange(clampedInt(control.minimum), clampedInt(control.maximum));
        // A step of zero or less becomes 1.
        row.slider->setSingleStep(int(std::max<std::int64_t>(1, control.step)));
        // The page step is a tenth of the range but no less than the step. For example, a range of
        // -64 to 64 with step 1 gives 128 / 10 = 12.
        row.slider->setPageStep(
            int(std::max<std::int64_t>(control.step, (control.maximum - control.minimum) / 10)));
        row.value = auxiliary_window::label({}, auxiliary_window::font(12), secondaryText, line);
        row.value->setFixedWidth(valueWidth);
        row.value->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
        QSlider *slider = row.slider;
        QLabel *value = row.value;
        // Values written by updateRow are skipped. If the model then holds a value other than the
        // one asked for, the slider is moved to it with updating_ set, so this handler does not
        // send that move back.
        connect(slider, &QSlider::valueChanged, this, [this, id, slider, value](int wanted) {
            if (updating_)
                return;
            model_->setValue(id, wanted);
            if (const CameraControlInfo *now = model_->control(id)) {
                value->setText(QString::number(now->value));
                if (now->value != wanted) { // fitted onto the step
                    updating_ = true;
                    slider->setValue(clampedInt(now->value));
                    updating_ = false;
                }
            }
        });
        // On release the model finishes editing and every row is refreshed. That lets this slider
        // catch up, since updateRow leaves it alone while it is held down.
        connect(slider, &QSlider::sliderReleased, this, [this] {
            model_->finishEditing();
            updateRows();
        });
        layout->addWidget(row.slider, 1);
        layout->addWidget(row.value);
        break;
    }
    case CameraControlWidget::Switch:
        row.toggle = new ToggleSwitch(line);
        row.toggle->setFocusPolicy(Qt::StrongFocus);
        // A switch sends 1 for on and 0 for off.
        connect(row.toggle, &ToggleSwitch::toggled, this, [this, id](bool on) {
            if (!updating_)
                model_->setValue(id, on ? 1 : 0);
        });
        layout->addWidget(row.toggle);
        layout->addStretch(1);
        break;
    case CameraControlWidget::PopUp:
        row.popUp = new QComboBox(line);
        row.popUp->setStyleSheet(popUpStyle());
        row.popUp->setFont(auxiliary_window::font(13));
        // Each item carries the device value as its data and the translated text as its label.
        for (const auto &item : control.menuItems)
            row.popUp->addItem(texts::menuItemText(item), QVariant::fromValue<qlonglong>(item.value));
        // activated fires only when the user chooses an item, and a negative index is ignored; the
        // value sent is the data of the chosen item.
        connect(row.popUp, &QComboBox::activated, this, [this, id, popUp = row.popUp](int index) {
            if (!updating_ && index >= 0)
                model_->setValue(id, popUp->itemData(index).toLongLong());
        });
        layout->addWidget(row.popUp, 1);
        break;
    // A hidden control still gets a row, holding only its name label.
    case CameraControlWidget::Hidden:
        break;
    }
    rowsLayout_->addWidget(line);
    rows_.push_back(row);
    // updateRow is given the copy stored in rows_, which is the one kept afterwards.
    updateRow(rows_.back(), control);
}

void CameraControlsWindow::updateRows()
{
    for (Row &row : rows_) {
        if (const CameraControlInfo *control = model_->control(row.id))
            updateRow(row, *control);
    }
}

void CameraControlsWindow::updateRow(Row &row, const CameraControlInfo &control)
{
    // updating_ stays set for the whole update, so the signals caused by setValue, setChecked and
    // setCurrentIndex are ignored by the handlers.
    updating_ = true;
    const bool enabled = presentCameraControl(control).enabled;
    row.name->setEnabled(enabled);
    // The name's colour is set by a style sheet, so a disabled control's name shows in the muted
    // colour.
    row.name->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(cssColor(enabled ? bodyText : mutedText)));
    if (row.slider) {
        row.slider->setEnabled(enabled);
        // A slider in the user's hand keeps its place; it follows the device once released.
        if (!row.slider->isSliderDown()) {
            row.slider->setRange(clampedInt(control.minimum), clampedInt(control.maximum));
            row.slider->setValue(clampedInt(control.value));
            row.value->setText(QString::number(control.value));
        }
    }
    if (row.toggle) {
        row.toggle->setEnabled(enabled);
        row.toggle->setChecked(control.value != 0);
    }
    if (row.popUp) {
        row.popUp->setEnabled(enabled);
        // A value that matches no item gives index -1, which leaves the box with no selection.
        const int index = row.popUp->findData(QVariant::fromValue<qlonglong>(control.value));
        row.popUp->setCurrentIndex(index);
    }
    updating_ = false;
}

void CameraControlsWindow::showRefusal(const CameraControlRefusal &refusal)
{
    // The message is kept as a SourceText so that retranslate can redraw it in another language.
    statusMessage_ = texts::refusalMessage(refusal.error);
    status_->setText(texts::text(*statusMessage_));
    status_->setVisible(true);
    statusTimer_->start(statusSeconds, false, [this] {
        statusMessage_.reset();
        status_->clear();
        status_->setVisible(false);
    });
}

void CameraControlsWindow::focusFirstControl()
{
    for (const Row &row : rows_) {
        // Picks the first row whose widget exists and is enabled. Rows of hidden controls have no
        // widget and are passed over.
        QWidget *widget = controlWidget(row.key);
        if (widget && widget->isEnabled()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace tarnel
