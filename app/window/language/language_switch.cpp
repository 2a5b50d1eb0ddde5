#include "app/window/language/language_switch.h"

#include "app/core/localization.h"
#include "app/window/camera_controls/camera_controls_presenter.h"
#include "app/window/layout/main_window_widgets.h"
#include "app/window/layout/window_layout_metrics.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/recording/recording_control.h"
#include "app/window/session/camera_session_flow.h"
#include "app/window/settings/window_settings.h"
#include "app/window/snapshot/snapshot_control.h"
#include "app/window/status/status_line.h"
#include "app/window/texts/text_binder.h"
#include "app/window/widgets/segmented_control.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>

namespace tarnel
{
namespace
{

constexpr double languageUpdatedSeconds = 3.0;

// Draws a control's own text left to right whatever the layout direction. Camera names and
// sizes ("3840 × 2160 @ 30fps") are Latin and numbers: in a right-to-left paragraph the two
// numbers of a size would change places.
class LeftToRightTextStyle : public QProxyStyle
{
  public:
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        QProxyStyle::drawItemText(painter, rect, flags | Qt::TextForceLeftToRight, palette, enabled, text,
                                  textRole);
    }
};

void keepTextLeftToRight(QComboBox *popup)
{
    auto *style = new LeftToRightTextStyle;
    style->setParent(popup);
    popup->setStyle(style);
    popup->view()->setLayoutDirection(Qt::LeftToRight); // the opened list
}

// Lays the window out for the language's direction of writing. The product name heads the
// column on its leading side, although its own letters run left to right.
void applyWritingDirection(const MainWindowWidgets &w)
{
    const QString language = currentLanguageCode();
    applyLayoutDirectionForLanguage(language);
    const bool rightToLeft = layoutDirectionForLanguage(language) == Qt::RightToLeft;
    w.titleLabel->setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                               Qt::AlignVCenter);
}

} // namespace

void fitHalfRowControls(const MainWindowWidgets &w)
{
    for (QWidget *control : std::initializer_list<QWidget *>{w.snapButton, w.recordButton,
                                                             w.photoFormatSegmented, w.videoFormatSegmented})
        control->setFixedWidth(layout::halfRowWidth);
}

LanguageSwitch::LanguageSwitch(const MainWindowWidgets &widgets, Parts parts, QObject *parent)
    : QObject(parent), widgets_(widgets), parts_(parts)
{
    keepTextLeftToRight(widgets_.devicePopup);
    keepTextLeftToRight(widgets_.resolutionPopup);
    applyWritingDirection(widgets_);
    fillLanguagePopup();
    connect(widgets_.languagePopup, &QComboBox::activated, this, &LanguageSwitch::languageChosen);
}

// One entry per language, the "system" entry titled in the current language; the saved code
// is selected, or the first entry when it is not listed. Filling it does not count as a choice.
void LanguageSwitch::fillLanguagePopup()
{
    QComboBox *popup = widgets_.languagePopup;
    const QSignalBlocker quiet(popup);
    const QString saved = window_settings::savedLanguageCode();
    const QString selectedCode = saved.isEmpty() ? QStringLiteral("system") : saved;
    popup->clear();
    int selected = 0;
    for (std::size_t i = 0; i < languageOptions.size(); ++i) {
        popup->addItem(displayLanguageOptionTitle(languageOptions[i]), languageOptions[i].codeText());
        if (languageOptions[i].codeText() == selectedCode)
            selected = static_cast<int>(i);
    }
    popup->setCurrentIndex(selected);
}

void LanguageSwitch::languageChosen()
{
    QComboBox *popup = widgets_.languagePopup;
    const int index = popup->currentIndex();
    if (index < 0 || index >= static_cast<int>(languageOptions.size()))
        return;
    window_settings::storeLanguageCode(languageOptions[static_cast<std::size_t>(index)].codeText());

    fillLanguagePopup();
    applyWritingDirection(widgets_);
    widgets_.titleLabel->setText(QStringLiteral("TARNEL"));
    // Labels, buttons, tooltips and whatever other parts bound (the menu).
    parts_.texts->relabelAll();
    emit menuOutdated();
    parts_.cameraControls->retranslate();
    parts_.recording->updateRecordButton();
    parts_.snapshots->refreshPhotoFormatSelection();
    fitHalfRowControls(widgets_);

    // The black message reads again from its source texts; a toast or a frozen reconnect bar
    // on screen keeps its language until it goes. The recording bar was told its new text
    // with the Record button.
    if (parts_.overlays->mode() == PreviewOverlayMode::BlackMessage)
        parts_.overlays->relabel();
    if (parts_.session->availableResolutions().empty())
        parts_.session->updateResolutionPopup(std::nullopt);

    parts_.status->showTransientStatus(QStringLiteral("语言已更新"), QStringLiteral("Language updated."),
                                       languageUpdatedSeconds);
}

} // namespace tarnel
