// The main window's layout: the preview with its overlays, and the control column with its
// cards, rows and button styles.

#include "app/window/layout/main_window_widgets.h"

#include "app/window/texts/text_binder.h"

#include "app/window/layout/window_layout_metrics.h"
#include "app/window/view/preview_container.h"
#include "app/window/widgets/segmented_control.h"
#include "app/window/widgets/symbol_icons.h"
#include "app/window/widgets/tarnel_theme.h"
#include "app/window/widgets/toggle_switch.h"
#include "app/window/widgets/zoom_slider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarnel
{
namespace
{

using namespace TarnelTheme;
using namespace layout;

// Tight enough that the whole column, the REC row and a three-line status included, fits the
// window's default size in every language (CJK fonts have the tallest lines); a smaller window
// scrolls it.
constexpr int cardGap = 6;        // between the cards
// cardWidth 310 minus this inset on both sides gives the 290 of cardContentWidth; the rows fixed
// at cardContentWidth fill that exactly, so changing one of these numbers means changing the
// others.
constexpr int cardSideInset = 10; // the content's width stays 290
constexpr int cardTopBottomInset = 8;
constexpr int cardSpacing = 5; // between the items of a card

// The label is created already owned by `parent`. Its colour is set through a style sheet with a
// transparent background, so the card's fill shows behind the text.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
    return label;
}

// A card-wide row of controls side by side, without margins.
QWidget *controlLine(int spacing, std::initializer_list<QWidget *> controls)
{
    // The line gets no parent here; the card's layout reparents it when it is added. Its children
    // must add up to cardContentWidth: two halfRowWidth controls with spacing 8 give 141 + 8 + 141
    // = 290.
    auto *line = new QWidget;
    line->setFixedWidth(cardContentWidth);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *control : controls)
        layout->addWidget(control);
    return line;
}

// Returns the card frame, with its title as the first item of a vertical layout that the caller
// goes on filling. The title label is bound under its English title, and titleRef receives it so
// the widget table holds it.
QFrame *card(TextBinder &texts, const QString &titleEn, QLabel *&titleRef)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("card"));
    box->setFixedWidth(cardWidth);
    // Cards keep their natural height; spare room goes below the last one.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The #card selector keeps the fill, border and radius on the frame itself. A plain QFrame
    // rule would cascade to every QLabel inside it, since QLabel is a QFrame.
    box->setStyleSheet(
        QStringLiteral("QFrame#card { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(cssColor(cardBackground), cssColor(border)));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(cardSideInset, cardTopBottomInset, cardSideInset, cardTopBottomInset);
    layout->setSpacing(cardSpacing);
    // Packs the items to the top left, so each keeps its own width and any spare height stays
    // below them.
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    titleRef = makeLabel(titleEn, systemFont(13, QFont::Bold), primaryText, box);
    texts.bind(titleRef, titleEn);
    layout->addWidget(titleRef);
    return box;
}

// A label and a control on one line. The widths add up to the card's content width: label 78 +
// spacing 8 + control 204 = 290. The control's width is overwritten here whatever the caller set.
QWidget *row(TextBinder &texts, QLabel *&labelRef, const QString &textEn, QWidget *control)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    labelRef = makeLabel(textEn + QLatin1Char(':'), systemFont(12), secondaryText, line);
    // The bound source text is the title without its colon, and ':' goes as a separate suffix.
    // This matches the starting text textEn + ':', e.g. "Device:".
    texts.bind(labelRef, textEn, {}, TextBinder::Place::Text, QStringLiteral(":"));
    labelRef->setFixedWidth(78);
    control->setFixedWidth(204);
    layout->addWidget(labelRef, 0, Qt::AlignVCenter);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    layout->addStretch();
    return line;
}

// "text-align: center" keeps a button's icon beside its title in right-to-left layouts too (the
// style otherwise pushes the title to the far edge).
void stylePrimaryButton(QPushButton *button)
{
    button->setFont(systemFont(12, QFont::Medium));
    button->setFixedHeight(controlHeight);
    // Hover reuses the border colour as the fill, and pressed uses a darker fixed shade. A
    // disabled primary button takes the secondary buttons' background with muted text, so it no
    // longer looks primary.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 7px;"
                       " padding: 0px 8px; text-align: center; }"
                       "QPushButton:hover { background: %4; } QPushButton:pressed { background: %5; }"
                       "QPushButton:disabled { color: %6; background: %7; }")
            .arg(cssColor(blueButton), cssColor(primaryText), cssColor(blue), cssColor(blue),
                 cssColor(vsColor(0x1D4ED8)), cssColor(mutedText), cssColor(buttonBackground)));
}

// Radius 8 against the primary's 7. When disabled, only the text colour changes and the background
// stays.
void styleSecondaryButton(QPushButton *button)
{
    button->setFont(systemFont(12));
    button->setFixedHeight(controlHeight);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                       " padding: 0px 8px; text-align: center; }"
                       "QPushButton:hover { background: %4; } QPushButton:pressed { background: %5; }"
                       "QPushButton:disabled { color: %6; }")
            .arg(cssColor(buttonBackground), cssColor(bodyText), cssColor(buttonBorder),
                 cssColor(cardHoverBackground), cssColor(separator), cssColor(mutedText)));
}

// Some controls are created before any card and the rest inside their cards; all start without a
// parent and are reparented when a layout takes them. The column is returned wrapped in a scroll
// area owned by `parent`, not on its own.
QWidget *buildControlColumn(MainWindowWidgets &w, TextBinder &texts, QWidget *parent)
{
    auto *column = new QWidget;
    column->setFixedWidth(controlColumnWidth);
    w.languagePopup = new QComboBox;
    w.zoomSlider = new ZoomSlider;
    w.mirrorSwitch = new ToggleSwitch;
    w.rotationSegmented = new SegmentedControl(
        {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
    // Only a starting title: the Record button is left out of the bindings made in
    // buildMainWindowLayout.
    w.recordButton = new QPushButton(QStringLiteral("Record"));
    w.photoFormatSegmented = new SegmentedControl({QStringLiteral("JPG"), QStringLiteral("PNG")});
    w.videoFormatSegmented = new SegmentedControl({QStringLiteral("MOV"), QStringLiteral("MP4")});
    w.mirrorCheckboxTitleLabel = new QLabel(QStringLiteral("Horizontal Mirror"));
    texts.bind(w.mirrorCheckboxTitleLabel, QStringLiteral("Horizontal Mirror"));
    // Not bound to texts, so it reads the same in every language; it starts hidden further down.
    w.recIndicatorLabel = new QLabel(QStringLiteral("\u25CF REC"));

    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(cardGap);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Not bound to texts. LanguageSwitch sets the same text again after a switch and aligns it for
    // the writing direction.
    w.titleLabel = makeLabel(QStringLiteral("TARNEL"), systemFont(22, QFont::Bold), primaryText, column);
    stack->addWidget(w.titleLabel);

    // The common height, font and text colour for the three combo boxes; each one's width is set
    // where it is placed.
    auto popup = [](QComboBox *box) {
        box->setFixedHeight(controlHeight);
        box->setFont(systemFont(12));
        box->setStyleSheet(QStringLiteral("QComboBox { color: %1; }").arg(cssColor(bodyText)));
    };

    // Language
    {
        QFrame *box = card(texts, QStringLiteral("Language"), w.languageRowLabel);
        popup(w.languagePopup);
        // The only control in its card, so it takes the full content width rather than going
        // through row().
        w.languagePopup->setFixedWidth(cardContentWidth);
        box->layout()->addWidget(w.languagePopup);
        stack->addWidget(box);
    }
    // Camera
    {
        QFrame *box = card(texts, QStringLiteral("Camera"), w.cameraSectionLabel);
        w.devicePopup = new QComboBox;
        popup(w.devicePopup);
        w.resolutionPopup = new QComboBox;
        popup(w.resolutionPopup);
        w.refreshButton = new QPushButton(QStringLiteral("Refresh"));
        styleSecondaryButton(w.refreshButton);
        w.refreshButton->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), bodyText));
        w.refreshButton->setFixedWidth(cardContentWidth);
        // The order is the Device row, the Refresh button, then the Resolution row. row() fixes
        // both popups at 204 wide.
        box->layout()->addWidget(row(texts, w.deviceRowLabel, QStringLiteral("Device"), w.devicePopup));
        box->layout()->addWidget(w.refreshButton);
        box->layout()->addWidget(
            row(texts, w.resolutionRowLabel, QStringLiteral("Resolution"), w.resolutionPopup));
        stack->addWidget(box);
    }
    // Capture
    {
        QFrame *box = card(texts, QStringLiteral("Capture"), w.captureSectionLabel);
        // Spacing 8 between two halfRowWidth controls fills the 290 of the card's content.
        auto pair = [](QWidget *left, QWidget *right) { return controlLine(8, {left, right}); };
        w.snapButton = new QPushButton(QStringLiteral("Snap"));
        stylePrimaryButton(w.snapButton);
        w.snapButton->setIcon(symbolIcon(QStringLiteral("camera"), primaryText));
        // The Record button was created at the top of this function and is only styled here.
        stylePrimaryButton(w.recordButton);
        w.recordButton->setIcon(symbolIcon(QStringLiteral("record.circle"), primaryText));
        // 22 matches controlHeight, so a format control lines up with the button beside it.
        w.photoFormatSegmented->setFixedHeight(22);
        w.videoFormatSegmented->setFixedHeight(22);
        w.recIndicatorLabel->setFont(systemFont(13, QFont::Bold));
        w.recIndicatorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(recordRed)));
        // A hidden widget takes no room in the layout, so the Capture card is one line shorter
        // until something shows it.
        w.recIndicatorLabel->hide();
        w.openFolderButton = new QPushButton(QStringLiteral("Open Folder"));
        styleSecondaryButton(w.openFolderButton);
        w.openFolderButton->setIcon(symbolIcon(QStringLiteral("folder"), bodyText));
        w.chooseFolderButton = new QPushButton(QStringLiteral("Choose Folder"));
        styleSecondaryButton(w.chooseFolderButton);
        w.chooseFolderButton->setIcon(symbolIcon(QStringLiteral("folder.badge.plus"), bodyText));
        // Only the folder buttons are sized here. Snap, Record and the two format controls get the
        // same width from fitHalfRowControls.
        w.openFolderButton->setFixedWidth(halfRowWidth);
        w.chooseFolderButton->setFixedWidth(halfRowWidth);
        w.fullscreenButton = new QPushButton(QStringLiteral("Preview Fullscreen"));
        styleSecondaryButton(w.fullscreenButton);
        w.fullscreenButton->setIcon(
            symbolIcon(QStringLiteral("arrow.up.left.and.arrow.down.right"), bodyText));
        w.fullscreenButton->setFixedWidth(cardContentWidth);
        box->layout()->addWidget(pair(w.snapButton, w.photoFormatSegmented));
        box->layout()->addWidget(pair(w.recordButton, w.videoFormatSegmented));
        box->layout()->addWidget(w.recIndicatorLabel);
        box->layout()->addWidget(pair(w.openFolderButton, w.chooseFolderButton));
        box->layout()->addWidget(w.fullscreenButton);
        stack->addWidget(box);
    }
    // Image Zoom
    {
        QFrame *box = card(texts, QStringLiteral("Image Zoom"), w.imageZoomSectionLabel);
        w.zoomOutButton = new QPushButton(QStringLiteral("\u2212"));
        w.zoomInButton = new QPushButton(QStringLiteral("+"));
        // The zoom row adds up to the content width: 44 + 6 + 190 + 6 + 44 = 290.
        for (QPushButton *button : {w.zoomOutButton, w.zoomInButton}) {
            styleSecondaryButton(button);
            button->setFixedWidth(44);
            button->setFont(systemFont(15));
        }
        w.zoomSlider->setFixedWidth(190);
        QWidget *line = controlLine(6, {w.zoomOutButton, w.zoomSlider, w.zoomInButton});
        w.originalViewButton = new QPushButton(QStringLiteral("Original View"));
        styleSecondaryButton(w.originalViewButton);
        w.originalViewButton->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise"), bodyText));
        box->layout()->addWidget(line);
        box->layout()->addWidget(w.originalViewButton);
        stack->addWidget(box);
    }
    // View
    {
        QFrame *box = card(texts, QStringLiteral("View"), w.viewSectionLabel);
        // A framed 290 × 30 box holding the mirror title and switch. The #mirrorBox selector keeps
        // its border off the label inside.
        auto *mirrorBox = new QFrame;
        mirrorBox->setObjectName(QStringLiteral("mirrorBox"));
        mirrorBox->setFixedSize(cardContentWidth, 30);
        mirrorBox->setStyleSheet(
            QStringLiteral(
                "QFrame#mirrorBox { background: #1F242D; border: 1px solid %1; border-radius: 8px; }")
                .arg(cssColor(border)));
        auto *mirrorLayout = new QHBoxLayout(mirrorBox);
        // The stretch between the title and the switch pushes the switch to the box's far edge.
        mirrorLayout->setContentsMargins(10, 0, 8, 0);
        w.mirrorCheckboxTitleLabel->setFont(systemFont(12));
        w.mirrorCheckboxTitleLabel->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(cssColor(bodyText)));
        mirrorLayout->addWidget(w.mirrorCheckboxTitleLabel);
        mirrorLayout->addStretch();
        mirrorLayout->addWidget(w.mirrorSwitch);
        w.mirrorBox = mirrorBox;
        w.rotationLabel = makeLabel(QStringLiteral("Rotation"), systemFont(12), bodyText, box);
        texts.bind(w.rotationLabel, QStringLiteral("Rotation"));
        // The rotation control spans the card's content width at 26 px high.
        w.rotationSegmented->setFixedSize(cardContentWidth, 26);
        box->layout()->addWidget(mirrorBox);
        box->layout()->addWidget(w.rotationLabel);
        box->layout()->addWidget(w.rotationSegmented);
        stack->addWidget(box);
    }
    // Status
    {
        QFrame *box = card(texts, QStringLiteral("Status"), w.statusSectionLabel);
        // Starts empty and is not bound to texts; its text is set elsewhere.
        w.statusLabel = makeLabel(QString(), systemFont(12), secondaryText, box);
        w.statusLabel->setWordWrap(true);
        w.statusLabel->setFixedWidth(cardContentWidth);
        // Caps the label at three lines plus 2 px. With a 17 px line spacing that is 53 px, and
        // text past the third line does not fit.
        w.statusLabel->setMaximumHeight(QFontMetrics(w.statusLabel->font()).lineSpacing() * 3 + 2);
        w.statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->layout()->addWidget(w.statusLabel);
        stack->addWidget(box);
    }
    // Spare height goes below the last card, so the cards keep their natural heights.
    stack->addStretch(1);

    // The column scrolls rather than being cut off when the window is short.
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The column takes the viewport's height; the stretch above absorbs extra room. When the
    // window is too short, the vertical bar appears instead.
    scroll->setWidgetResizable(true);
    // 316 + 10 = 326 leaves room for the 6 px vertical bar beside the fixed-width column.
    scroll->setFixedWidth(controlColumnWidth + 10);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 6px; margin: 0px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(cssColor(buttonBorder)));
    // Both stay unfilled, so the window's background shows behind the cards.
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    // Called once the column and its layout are complete; the scroll area takes the column into
    // its viewport.
    scroll->setWidget(column);
    return scroll;
}

PreviewContainer *buildPreviewContainer(QWidget *parent)
{
    auto *container = new PreviewContainer(parent);
    container->setObjectName(QStringLiteral("previewContainer"));
    container->setMinimumSize(760, 460);
    // Expanding, together with the stretch factor 1 given in buildMainWindowLayout, makes the
    // preview take all extra window space.
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    container->setStyleSheet(
        QStringLiteral(
            "QFrame#previewContainer { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(cssColor(previewBackground), cssColor(border)));
    return container;
}

} // namespace

// The preview goes first in the horizontal layout and the control column second, so a
// right-to-left layout direction swaps their sides.
MainWindowWidgets buildMainWindowLayout(QWidget *window, TextBinder &texts)
{
    MainWindowWidgets w;
    auto *content = new QHBoxLayout(window);
    content->setContentsMargins(12, 12, 2, 12);
    content->setSpacing(12);
    w.previewContainer = buildPreviewContainer(window);
    // The preview surface is built on the container and owned by the returned struct.
    w.preview = std::make_unique<PreviewSurface>(w.previewContainer);
    content->addWidget(w.previewContainer, 1);
    content->addWidget(buildControlColumn(w, texts, window), 0);
    // The Record button's title follows the recording state: the recording control sets it.
    for (QPushButton *button : {w.refreshButton, w.snapButton, w.openFolderButton, w.chooseFolderButton,
                                w.fullscreenButton, w.originalViewButton})
        texts.bind(button, button->text());
    return w;
}

} // namespace tarnel
