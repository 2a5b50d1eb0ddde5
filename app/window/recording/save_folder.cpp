/*
 * Holds the save folder path, starting from the saved or default setting, and asks the
 * output-folder check before each use: the folder the check returns is adopted, and its alert and
 * message go to the sound effects and the status line. A chosen folder replaces the path only when
 * applyChosenOutputFolder accepts it. Desktop hooks the caller left empty are filled with the Qt
 * dialog and desktop services, so the click handlers can call them without checking.
 */
#include "app/window/recording/save_folder.h"

#include "app/core/localization.h"
#include "app/core/output_folder.h"
#include "app/core/settings.h"
#include "app/window/status/status_line.h"
#include "platform/sound/sound_effects.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace tarnel
{
namespace
{

constexpr double folderChangedSeconds = 3.0;

QString chooseWithDialog(QWidget *parent, const QString &start)
{
    // Directories only; the dialog lets the user create folders and picks one at a time.
    return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
}

bool openWithDesktop(const QString &folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

SaveFolder::SaveFolder(StatusLine &status, SoundEffects &sounds, Desktop desktop, QWidget *dialogParent)
    : status_(status), sounds_(sounds), desktop_(std::move(desktop)), dialogParent_(dialogParent),
      folderPath_(safeOutputURLFromSavedOrDefault())
{
    if (!desktop_.chooseDirectory)
        desktop_.chooseDirectory = chooseWithDialog;
    if (!desktop_.openInFileManager)
        desktop_.openInFileManager = openWithDesktop;
}

bool SaveFolder::ensureOutputFolderReady()
{
    const OutputFolderCheck check = tarnel::ensureOutputFolderReady(folderPath_);
    // Adopted even when the check fails, so the next check, the file manager and the chooser all
    // start from the folder the check settled on.
    folderPath_ = check.folder;
    if (check.alert)
        sounds_.playAlert();
    if (check.message)
        status_.setSteadyStatusText(check.message->text());
    return check.ready;
}

bool SaveFolder::createOutputFolder(const QString &failureZh, const QString &failureEn)
{
    std::error_code error;
    // encodeName turns the path into the local file-system encoding, so non-ASCII folder names
    // give the right bytes. The error_code overload reports failure instead of throwing, and a
    // folder that already exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(folderPath_).toStdString(), error);
    if (!error)
        return true;
    status_.setSteadyStatusText(localized(failureZh, failureEn) + QString::fromStdString(error.message()));
    return false;
}

void SaveFolder::openFolderClicked()
{
    // The file manager is asked only after the check passes, so it never gets a folder the check
    // refused or replaced.
    if (ensureOutputFolderReady())
        desktop_.openInFileManager(folderPath_);
}

void SaveFolder::chooseFolderClicked()
{
    const QString chosen = desktop_.chooseDirectory(dialogParent_, folderPath_);
    if (chosen.isEmpty())
        return; // cancelled
    const FolderChoiceResult result = applyChosenOutputFolder(chosen);
    if (result.accepted) {
        folderPath_ = result.folder;
        status_.showTransientStatus(QStringLiteral("保存文件夹已更改"), QStringLiteral("Save folder changed"),
                                    folderChangedSeconds);
        return;
    }
    // A refused choice always beeps and keeps the old folder, even when the result carries no
    // refusal text to show.
    sounds_.playAlert();
    if (result.refusal)
        status_.setSteadyStatusText(result.refusal->text());
}

} // namespace tarnel
