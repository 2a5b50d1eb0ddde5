// The main window's layout: the preview with its overlays, and the control column with its
// cards, rows and button styles.

#include "app/window/main_window_controller.h"

#include "app/window/preview_container.h"
#include "app/window/preview_image_view.h"
#include "app/window/preview_toast_icon_badge_view.h"
#include "app/window/segmented_control.h"
#include "app/window/symbol_icons.h"
#include "app/window/tarnel_theme.h"
#include "app/window/toggle_switch.h"
#include "app/window/window_layout_metrics.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace tarnel
{
namespace
{

using namespace TarnelTheme;
using namespace layout;

// Keeps the application's default family and changes only the size, given in pixels rather than
// points, and the weight.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The colour goes in through a style sheet with a transparent background, so the card or bar
// behind the label shows through.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
    return label;
}

// Makes a label and its box toggle the mirror switch when clicked.
class ClickForwarder : public QObject
{
  public:
    // The parent owns the forwarder and deletes it with itself; the moved-in action runs once for
    // every qualifying event.
    ClickForwarder(QObject *parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action))
    {
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only a left-button release counts; presses, moves and other buttons return false and
        // reach the widget. Returning true consumes the release, so a release on the title label,
        // which is a child of the mirror box, is not passed on to the box as well, and one click
        // toggles once.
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

// Shared setup for the text overlays over the preview: centred and not selectable, on a rounded
// black backing. The alpha runs from 0 to 1 and is printed with two decimals, so 0.18 becomes
// "0.18". The overlay stays hidden until something shows it.
void styleOverlayLabel(QLabel *label, int fontSize, QFont::Weight weight, const QColor &textColor,
                       double backgroundAlpha)
{
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(systemFont(fontSize, weight));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(0, 0, 0, %2);"
                                        " border-radius: 9px; padding: 12px 18px; }")
                             .arg(cssColor(textColor), QString::number(backgroundAlpha, 'f', 2)));
    // Mouse events pass through the overlay to whatever lies beneath, instead of stopping at it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
}

// A card-wide row of controls side by side, without margins.
QWidget *controlLine(int spacing, std::initializer_list<QWidget *> controls)
{
    // The width is fixed to cardContentWidth, so these lines match the card's other full-width
    // controls; the controls share that width, separated by the given spacing.
    auto *line = new QWidget;
    line->setFixedWidth(cardContentWidth);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *control : controls)
        layout->addWidget(control);
    return line;
}

} // namespace

// Returns a fixed-size card whose vertical layout already holds the bold title. Callers add rows
// through box->layout() and push the card onto the column. titleRef receives the title label, and
// the untranslated title is also kept in the englishText property, apart from the shown text.
QFrame *MainWindowController::card(const QString &titleEn, QLabel *&titleRef)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("card"));
    box->setFixedWidth(cardWidth);
    // Cards keep their natural height; spare room goes below the last one.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->setStyleSheet(
        QStringLiteral("QFrame#card { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(cssColor(cardBackground), cssColor(border)));
    // There is 10 px of padding and 7 px between rows, and the top-left alignment keeps narrower
    // controls from being centred.
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(7);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    titleRef = makeLabel(titleEn, systemFont(13, QFont::Bold), primaryText, box);
    titleRef->setProperty("englishText", titleEn);
    layout->addWidget(titleRef);
    return box;
}

// Puts a caption and a control on one line: the caption is "text:" in a 78 px column and the
// control is 204 px wide, 8 px apart. The trailing stretch makes every row start its caption and
// control at the same x. The property keeps the text without the colon, so it holds "Device" while
// the label shows "Device:".
QWidget *MainWindowController::row(QLabel *&labelRef, const QString &textEn, QWidget *control)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    labelRef = makeLabel(textEn + QLatin1Char(':'), systemFont(12), secondaryText, line);
    labelRef->setProperty("englishText", textEn);
    labelRef->setFixedWidth(78);
    control->setFixedWidth(204);
    layout->addWidget(labelRef, 0, Qt::AlignVCenter);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    layout->addStretch();
    return line;
}

// The filled blue style for the main actions. When disabled, a button switches to muted text on
// the neutral button background, so an unavailable action loses its blue.
void MainWindowController::stylePrimaryButton(QPushButton *button)
{
    button->setFont(systemFont(12, QFont::Medium));
    button->setFixedHeight(controlHeight);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 7px;"
                       " padding: 0px 8px; }"
                       "QPushButton:hover { background: %4; } QPushButton:pressed { background: %5; }"
                       "QPushButton:disabled { color: %6; background: %7; }")
            .arg(cssColor(blueButton), cssColor(primaryText), cssColor(blue), cssColor(blue),
                 cssColor(vsColor(0x1D4ED8)), cssColor(mutedText), cssColor(buttonBackground)));
}

// The neutral style for the other buttons. Unlike the primary style, a disabled button keeps its
// background and only dims its text.
void MainWindowController::styleSecondaryButton(QPushButton *button)
{
    button->setFont(systemFont(12));
    button->setFixedHeight(controlHeight);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                       " padding: 0px 8px; }"
                       "QPushButton:hover { background: %4; } QPushButton:pressed { background: %5; }"
                       "QPushButton:disabled { color: %6; }")
            .arg(cssColor(buttonBackground), cssColor(bodyText), cssColor(buttonBorder),
                 cssColor(cardHoverBackground), cssColor(separator), cssColor(mutedText)));
}

void MainWindowController::buildPreview(QWidget *parent)
{
    // The container frames the preview and is the parent of everything built here. It expands into
    // whatever room the fixed-width control column leaves, and never shrinks below 760 by 460.
    previewContainer = new PreviewContainer(parent);
    previewContainer->setObjectName(QStringLiteral("previewContainer"));
    previewContainer->setMinimumSize(760, 460);
    previewContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    previewContainer->setStyleSheet(
        QStringLiteral(
            "QFrame#previewContainer { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(cssColor(previewBackground), cssColor(border)));

    preview = new PreviewImageView(previewContainer);
    // The callback captures a QPointer instead of this, so a double-click that arrives after the
    // controller is gone does nothing.
    QPointer<MainWindowController> self(this);
    preview->onDoubleClick = [self] {
        if (self)
            self->enterFullscreenPreview();
    };

    // The large 22 px message wraps and sits on a light 0.18 backing; the action and recording
    // labels below use 13 px text on a darker 0.62 backing.
    previewDisconnectedLabel = new QLabel(previewContainer);
    styleOverlayLabel(previewDisconnectedLabel, 22, QFont::DemiBold, Qt::white, 0.18);
    previewDisconnectedLabel->setWordWrap(true);

    previewActionLabel = new QLabel(previewContainer);
    styleOverlayLabel(previewActionLabel, 13, QFont::DemiBold, primaryText, 0.62);

    previewRecordingLabel = new QLabel(previewContainer);
    styleOverlayLabel(previewRecordingLabel, 13, QFont::Bold, recordRed, 0.62);

    // The toast bar: badge and one line of text on a near-black rounded bar.
    previewActionBar = new QFrame(previewContainer);
    // The object name limits the QFrame#actionBar rule in applyActionBarStyle to the bar itself,
    // so the badge and the label inside it do not inherit its border and background.
    previewActionBar->setObjectName(QStringLiteral("actionBar"));
    previewActionBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *barLayout = new QHBoxLayout(previewActionBar);
    barLayout->setContentsMargins(12, 8, 14, 8);
    barLayout->setSpacing(8);
    previewActionIconBadge = new PreviewToastIconBadgeView(previewActionBar);
    previewActionMessageLabel = new QLabel(previewActionBar);
    previewActionMessageLabel->setFont(systemFont(13, QFont::DemiBold));
    previewActionMessageLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(primaryText)));
    previewActionMessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The Maximum policy lets the message shrink but not grow past its text, so the bar stays
    // close around a short message.
    previewActionMessageLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    barLayout->addWidget(previewActionIconBadge, 0, Qt::AlignVCenter);
    barLayout->addWidget(previewActionMessageLabel, 1, Qt::AlignVCenter);
    // The effect must be attached before applyActionBarStyle, which finds it through
    // graphicsEffect(). Without it, that call would still set the style but would skip the
    // opacity.
    previewActionBar->setGraphicsEffect(new QGraphicsOpacityEffect(previewActionBar));
    applyActionBarStyle();
    previewActionBar->hide();

    previewContainer->setContents(preview, previewDisconnectedLabel, previewActionBar, previewRecordingLabel);
}

// Re-applies previewActionBarBorderColor and previewActionBarAlpha. The background stays a fixed
// near-black, and the whole bar, badge and text included, fades through the effect's opacity.
void MainWindowController::applyActionBarStyle()
{
    previewActionBar->setStyleSheet(
        QStringLiteral("QFrame#actionBar { background: rgba(8, 8, 8, 0.88); border: 1px solid %1;"
                       " border-radius: 11px; }")
            .arg(cssColor(previewActionBarBorderColor)));
    // qobject_cast yields null when no opacity effect is set, and then only the style sheet
    // changes.
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(previewActionBar->graphicsEffect()))
        effect->setOpacity(previewActionBarAlpha);
}

QWidget *MainWindowController::buildControlColumn(QWidget *parent)
{
    // The column is created without a parent; setWidget at the end gives it to the scroll area.
    auto *column = new QWidget;
    column->setFixedWidth(controlColumnWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    titleLabel = makeLabel(QStringLiteral("TARNEL"), systemFont(22, QFont::Bold), primaryText, column);
    stack->addWidget(titleLabel);

    // Every drop-down gets the same look: control height, 12 px text and the body text colour.
    auto popup = [](QComboBox *box) {
        box->setFixedHeight(controlHeight);
        box->setFont(systemFont(12));
        box->setStyleSheet(QStringLiteral("QComboBox { color: %1; }").arg(cssColor(bodyText)));
    };

    // Language
    {
        // languagePopup, recordButton, the format and rotation segmented controls, zoomSlider,
        // mirrorSwitch, mirrorCheckboxTitleLabel and recIndicatorLabel are only styled and placed
        // here, not created, so each must already exist when this runs.
        QFrame *box = card(QStringLiteral("Language"), languageRowLabel);
        popup(languagePopup);
        languagePopup->setFixedWidth(cardContentWidth);
        box->layout()->addWidget(languagePopup);
        stack->addWidget(box);
    }
    // Camera
    {
        QFrame *box = card(QStringLiteral("Camera"), cameraSectionLabel);
        devicePopup = new QComboBox;
        popup(devicePopup);
        resolutionPopup = new QComboBox;
        popup(resolutionPopup);
        refreshButton = new QPushButton(QStringLiteral("Refresh"));
        styleSecondaryButton(refreshButton);
        refreshButton->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), bodyText));
        refreshButton->setFixedWidth(cardContentWidth);
        // The card's order is: device row, then Refresh, then resolution row.
        box->layout()->addWidget(row(deviceRowLabel, QStringLiteral("Device"), devicePopup));
        box->layout()->addWidget(refreshButton);
        box->layout()->addWidget(row(resolutionRowLabel, QStringLiteral("Resolution"), resolutionPopup));
        stack->addWidget(box);
    }
    // Capture
    {
        QFrame *box = card(QStringLiteral("Capture"), captureSectionLabel);
        // Each pair puts two controls side by side on one card-wide line, 8 px apart: a capture
        // button beside its format choice, or the two folder buttons.
        auto pair = [](QWidget *left, QWidget *right) { return controlLine(8, {left, right}); };
        snapButton = new QPushButton(QStringLiteral("Snap"));
        stylePrimaryButton(snapButton);
        snapButton->setIcon(symbolIcon(QStringLiteral("camera"), primaryText));
        stylePrimaryButton(recordButton);
        recordButton->setIcon(symbolIcon(QStringLiteral("record.circle"), primaryText));
        photoFormatSegmented->setFixedHeight(22);
        videoFormatSegmented->setFixedHeight(22);
        recIndicatorLabel->setFont(systemFont(13, QFont::Bold));
        recIndicatorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(recordRed)));
        recIndicatorLabel->hide();
        openFolderButton = new QPushButton(QStringLiteral("Open Folder"));
        styleSecondaryButton(openFolderButton);
        openFolderButton->setIcon(symbolIcon(QStringLiteral("folder"), bodyText));
        chooseFolderButton = new QPushButton(QStringLiteral("Choose Folder"));
        styleSecondaryButton(chooseFolderButton);
        chooseFolderButton->setIcon(symbolIcon(QStringLiteral("folder.badge.plus"), bodyText));
        openFolderButton->setFixedWidth(halfRowWidth);
        chooseFolderButton->setFixedWidth(halfRowWidth);
        fullscreenButton = new QPushButton(QStringLiteral("Preview Fullscreen"));
        styleSecondaryButton(fullscreenButton);
        fullscreenButton->setIcon(symbolIcon(QStringLiteral("arrow.up.left.and.arrow.down.right"), bodyText));
        fullscreenButton->setFixedWidth(cardContentWidth);
        box->layout()->addWidget(pair(snapButton, photoFormatSegmented));
        box->layout()->addWidget(pair(recordButton, videoFormatSegmented));
        // The indicator sits under the record line and starts hidden; updateRecordButton shows it
        // while recording.
        box->layout()->addWidget(recIndicatorLabel);
        box->layout()->addWidget(pair(openFolderButton, chooseFolderButton));
        box->layout()->addWidget(fullscreenButton);
        stack->addWidget(box);
    }
    // Image Zoom
    {
        QFrame *box = card(QStringLiteral("Image Zoom"), imageZoomSectionLabel);
        // The minus button uses U+2212, the minus sign, rather than a hyphen.
        zoomOutButton = new QPushButton(QStringLiteral("\u2212"));
        zoomInButton = new QPushButton(QStringLiteral("+"));
        for (QPushButton *button : {zoomOutButton, zoomInButton}) {
            styleSecondaryButton(button);
            // The zoom line adds up to 44 + 6 + 190 + 6 + 44 = 290 px, the same total as a caption
            // row's 78 + 8 + 204.
            button->setFixedWidth(44);
            button->setFont(systemFont(15));
        }
        zoomSlider->setFixedWidth(190);
        // The groove is 4 px high, the part before the handle is blue, and the handle is a 14 px
        // circle. The −5 px margin centres the handle on the groove: (14 − 4) / 2 = 5.
        zoomSlider->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                           "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                           "QSlider::handle:horizontal { background: %3; width: 14px; height: 14px;"
                           " margin: -5px 0; border-radius: 7px; }")
                .arg(cssColor(buttonBorder), cssColor(blue), cssColor(primaryText)));
        QWidget *line = controlLine(6, {zoomOutButton, zoomSlider, zoomInButton});
        originalViewButton = new QPushButton(QStringLiteral("Original View"));
        styleSecondaryButton(originalViewButton);
        originalViewButton->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise"), bodyText));
        box->layout()->addWidget(line);
        box->layout()->addWidget(originalViewButton);
        stack->addWidget(box);
    }
    // View
    {
        QFrame *box = card(QStringLiteral("View"), viewSectionLabel);
        // The mirror row is a framed box with the title on the left and the switch pushed to the
        // right edge by the stretch between them.
        auto *mirrorBox = new QFrame;
        mirrorBox->setObjectName(QStringLiteral("mirrorBox"));
        mirrorBox->setFixedSize(cardContentWidth, 30);
        mirrorBox->setStyleSheet(
            QStringLiteral(
                "QFrame#mirrorBox { background: #1F242D; border: 1px solid %1; border-radius: 8px; }")
                .arg(cssColor(border)));
        auto *mirrorLayout = new QHBoxLayout(mirrorBox);
        mirrorLayout->setContentsMargins(10, 0, 8, 0);
        mirrorCheckboxTitleLabel->setFont(systemFont(12));
        mirrorCheckboxTitleLabel->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(cssColor(bodyText)));
        mirrorLayout->addWidget(mirrorCheckboxTitleLabel);
        mirrorLayout->addStretch();
        mirrorLayout->addWidget(mirrorSwitch);
        // One forwarder serves both the title label and the box, so a click anywhere on the row,
        // not only on the switch, calls mirrorLabelClicked.
        auto *forwarder = new ClickForwarder(this, [this] { mirrorLabelClicked(); });
        mirrorCheckboxTitleLabel->installEventFilter(forwarder);
        mirrorBox->installEventFilter(forwarder);
        // Rotation has no caption column: its label sits above a full-width segmented control, and
        // it keeps its untranslated text in englishText like the titles.
        rotationLabel = makeLabel(QStringLiteral("Rotation"), systemFont(12), bodyText, box);
        rotationLabel->setProperty("englishText", QStringLiteral("Rotation"));
        rotationSegmented->setFixedSize(cardContentWidth, 26);
        box->layout()->addWidget(mirrorBox);
        box->layout()->addWidget(rotationLabel);
        box->layout()->addWidget(rotationSegmented);
        stack->addWidget(box);
    }
    // Status
    {
        QFrame *box = card(QStringLiteral("Status"), statusSectionLabel);
        // The label starts empty. Word wrap with a three-line cap keeps long status text from
        // growing the card; for example, a 16 px line spacing gives 3 × 16 + 2 = 50 px.
        statusLabel = makeLabel(QString(), systemFont(12), secondaryText, box);
        statusLabel->setWordWrap(true);
        statusLabel->setFixedWidth(cardContentWidth);
        statusLabel->setMaximumHeight(QFontMetrics(statusLabel->font()).lineSpacing() * 3 + 2);
        statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->layout()->addWidget(statusLabel);
        stack->addWidget(box);
    }
    // The stretch after the last card takes the spare height, so the cards stay packed at the top.
    stack->addStretch(1);

    // The column scrolls rather than being cut off when the window is short.
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // The scroll area is 10 px wider than the column, leaving room for the 6 px vertical scroll
    // bar, which never needs to shrink the fixed-width cards.
    scroll->setFixedWidth(controlColumnWidth + 10);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 6px; margin: 0px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(cssColor(buttonBorder)));
    // Neither the viewport nor the column paints a background, so the window behind shows through
    // between the cards.
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    scroll->setWidget(column);
    return scroll;
}

} // namespace tarnel
