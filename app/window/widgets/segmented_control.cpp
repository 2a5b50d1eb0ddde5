/*
 * Lays out one checkable button per label in a row inside a styled frame, all held in an exclusive
 * QButtonGroup whose ids are the label indices. Indices passed to the accessors are those ids;
 * unknown indices are ignored or give empty results. Only user clicks reach `selectionChanged`.
 */
#include "app/window/widgets/segmented_control.h"

#include "app/window/widgets/tarnel_theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tarnel
{

SegmentedControl::SegmentedControl(const QStringList &labels, QWidget *parent) : QFrame(parent)
{
    using namespace TarnelTheme;
    setObjectName(QStringLiteral("segmented"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Exclusive: checking one segment unchecks the others.
    group_.setExclusive(true);
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QPushButton(labels[i], this);
        button->setCheckable(true);
        button->setFont(font);
        // Tab focus only, so a click does not take keyboard focus.
        button->setFocusPolicy(Qt::TabFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The id is the label's index, which `selectedSegment` and the index-taking members rely
        // on.
        group_.addButton(button, i);
        layout->addWidget(button);
    }
    setStyleSheet(
        QStringLiteral("QFrame#segmented { background: %1; border: 1px solid %2; border-radius: 7px; }"
                       "QPushButton { background: transparent; color: %3; border: none;"
                       " border-radius: 5px; padding: 0px 4px; }"
                       "QPushButton:hover { background: %4; }"
                       "QPushButton:checked { background: %5; color: %6; }")
            .arg(cssColor(buttonBackground), cssColor(buttonBorder), cssColor(bodyText),
                 cssColor(cardHoverBackground), cssColor(QColor(0x4A, 0x55, 0x68)), cssColor(primaryText)));
    // idClicked fires on user clicks, not on setChecked, so `setSelectedSegment` stays silent.
    connect(&group_, &QButtonGroup::idClicked, this, &SegmentedControl::selectionChanged);
}

int SegmentedControl::segmentCount() const
{
    return static_cast<int>(group_.buttons().size());
}

int SegmentedControl::selectedSegment() const
{
    // QButtonGroup gives -1 when nothing is checked.
    return group_.checkedId();
}

void SegmentedControl::setSelectedSegment(int index)
{
    // An index that names a segment selects it. Any other index, -1 included, clears the selection
    // below.
    if (QAbstractButton *button = group_.button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one checked; lift that for a moment to clear it.
    if (QAbstractButton *checked = group_.checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is turned off
        // around the uncheck.
        group_.setExclusive(false);
        checked->setChecked(false);
        group_.setExclusive(true);
    }
}

void SegmentedControl::setLabel(int index, const QString &text)
{
    // Out-of-range indices are ignored.
    if (QAbstractButton *button = group_.button(index))
        button->setText(text);
}

QString SegmentedControl::label(int index) const
{
    QAbstractButton *button = group_.button(index);
    // An empty string for an index with no segment.
    return button ? button->text() : QString();
}

QPushButton *SegmentedControl::segmentButton(int index) const
{
    // Null when there is no segment at that index.
    return qobject_cast<QPushButton *>(group_.button(index));
}

} // namespace tarnel
