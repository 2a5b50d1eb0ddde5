// The window's own texts: the fixed labels through the lookup, the shortcut tooltips, and the
// language choice.

#include "app/window/main_window_controller.h"

#include "app/core/localization.h"
#include "app/window/layout/main_window_widgets.h"
#include "app/window/segmented_control.h"
#include "app/window/window_layout_metrics.h"
#include "app/window/window_settings.h"
#include "app/window/window_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tarnel
{

void MainWindowController::applyStaticTexts()
{
    const MainWindowWidgets &w = widgets_;
    const auto localizeStatic = [](QLabel *label, const QString &suffix = QString()) {
        const QString en = label->property("englishText").toString();
        label->setText(localizedUiText(en) + suffix);
    };
    for (QLabel *label :
         {w.languageRowLabel, w.cameraSectionLabel, w.captureSectionLabel, w.imageZoomSectionLabel,
          w.viewSectionLabel, w.statusSectionLabel, w.rotationLabel, w.mirrorCheckboxTitleLabel})
        localizeStatic(label);
    localizeStatic(w.deviceRowLabel, QStringLiteral(":"));
    localizeStatic(w.resolutionRowLabel, QStringLiteral(":"));
    for (QPushButton *button : {w.refreshButton, w.snapButton, w.recordButton, w.openFolderButton,
                                w.chooseFolderButton, w.fullscreenButton, w.originalViewButton})
        button->setText(localizedUiText(button->text()));
    for (QWidget *control : std::initializer_list<QWidget *>{w.snapButton, w.recordButton,
                                                             w.photoFormatSegmented, w.videoFormatSegmented})
        control->setFixedWidth(layout::halfRowWidth);

    const QString savedLanguage = window_settings::savedLanguageCode();
    const QString selectedCode = savedLanguage.isEmpty() ? QStringLiteral("system") : savedLanguage;
    int languageIndex = 0;
    for (std::size_t i = 0; i < languageOptions.size(); ++i) {
        w.languagePopup->addItem(displayLanguageOptionTitle(languageOptions[i]),
                                 languageOptions[i].codeText());
        if (languageOptions[i].codeText() == selectedCode)
            languageIndex = static_cast<int>(i);
    }
    w.languagePopup->setCurrentIndex(languageIndex);
}

void MainWindowController::applyShortcutTooltips()
{
    const MainWindowWidgets &w = widgets_;
    const QString prefix =
        localized(QStringLiteral("快捷键"), QStringLiteral("Shortcut")) + QStringLiteral(": ");
    w.snapButton->setToolTip(prefix + QStringLiteral("Space"));
    w.recordButton->setToolTip(prefix + QStringLiteral("Ctrl + R"));
    w.fullscreenButton->setToolTip(prefix + QStringLiteral("Ctrl + F"));
    w.zoomInButton->setToolTip(prefix + QStringLiteral("+"));
    w.zoomOutButton->setToolTip(prefix + QStringLiteral("-"));
    w.originalViewButton->setToolTip(prefix + QStringLiteral("0"));
}

void MainWindowController::languageChanged()
{
    // Relabelling the window at once comes with the language feature.
}

} // namespace tarnel
