/*
 * Decides which folder captures are saved into. ensureOutputFolderReady keeps the caller's folder
 * when it passes the write test; otherwise it asks settings.cpp for the safe folder and stores it.
 * applyChosenOutputFolder stores the user's pick only after the same test. Each returns a result
 * value with an optional bilingual message, and showing it is left to the caller.
 */
#include "app/core/output_folder.h"

#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include <QDir>

namespace tarnel
{

OutputFolderCheck ensureOutputFolderReady(const QString &currentFolder)
{
    if (isWritableOutputDirectory(currentFolder))
        return OutputFolderCheck{true, currentFolder, std::nullopt, false};
    const QString safe = safeOutputURLFromSavedOrDefault();
    // The safe folder is stored even when it then fails the test below. This overwrites the key
    // that safeOutputURLFromSavedOrDefault may have just removed for the default folder.
    openSettings()->setValue(outputFolderDefaultsKey, safe);
    const QString shown = QDir::toNativeSeparators(safe);
    if (isWritableOutputDirectory(safe))
        return OutputFolderCheck{
            true, safe,
            UserMessage{QStringLiteral("保存文件夹不可写，已改用安全文件夹："),
                        QStringLiteral("Save folder was not writable. Using safe folder: "), shown},
            false};
    return OutputFolderCheck{false, safe,
                             UserMessage{QStringLiteral("无法写入保存文件夹："),
                                         QStringLiteral("Cannot write to save folder: "), shown},
                             true};
}

FolderChoiceResult applyChosenOutputFolder(const QString &chosenFolder)
{
    // An empty choice is refused without touching the file system, and the stored folder stays as
    // it was.
    if (!chosenFolder.isEmpty() && isWritableOutputDirectory(chosenFolder)) {
        openSettings()->setValue(outputFolderDefaultsKey, chosenFolder);
        return FolderChoiceResult{true, chosenFolder, std::nullopt};
    }
    return FolderChoiceResult{false,
                              {},
                              UserMessage{QStringLiteral("无法写入所选文件夹："),
                                          QStringLiteral("Cannot write to selected folder: "),
                                          QDir::toNativeSeparators(chosenFolder)}};
}

} // namespace tarnel
