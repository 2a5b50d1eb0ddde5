// The window's own texts: the fixed labels and the shortcut tooltips, bound once so that a
// change of language relabels them in place.

#include "app/window/main_window_controller.h"

#include "app/window/actions/window_actions.h"
#include "app/window/keys/shortcut_table.h"
#include "app/window/layout/main_window_widgets.h"
#include "app/window/recording/recording_control.h"
#include "app/window/texts/language_switch.h"

#include <QLabel>
#include <QPushButton>

namespace tarnel
{
namespace
{

QString englishTextOf(const QLabel *label)
{
    return label->property("englishText").toString();
}

} // namespace

void MainWindowController::applyStaticTexts()
{
    const MainWindowWidgets &w = widgets_;
    for (QLabel *label :
         {w.languageRowLabel, w.cameraSectionLabel, w.captureSectionLabel, w.imageZoomSectionLabel,
          w.viewSectionLabel, w.statusSectionLabel, w.rotationLabel, w.mirrorCheckboxTitleLabel})
        texts_.bind(label, englishTextOf(label));
    texts_.bind(w.deviceRowLabel, englishTextOf(w.deviceRowLabel), {}, TextBinder::Place::Text,
                QStringLiteral(":"));
    texts_.bind(w.resolutionRowLabel, englishTextOf(w.resolutionRowLabel), {}, TextBinder::Place::Text,
                QStringLiteral(":"));
    // The Record button's title follows the recording state: the recording control sets it.
    for (QPushButton *button : {w.refreshButton, w.snapButton, w.openFolderButton, w.chooseFolderButton,
                                w.fullscreenButton, w.originalViewButton})
        texts_.bind(button, button->text());
    recording_->updateRecordButton();
    fitHalfRowControls(w);
}

// Every button that gives a command with a key names the key in its tooltip.
void MainWindowController::applyShortcutTooltips()
{
    for (const auto &[button, command] : actions_->boundButtons()) {
        if (!button || shortcutTooltipFor(command).isEmpty())
            continue;
        texts_.bindComposed(button, TextBinder::Place::ToolTip,
                            [command = command] { return shortcutTooltipFor(command); });
    }
}

} // namespace tarnel
