#pragma once
// Making sure the save folder can take a file before anything is saved, and the user's choice
// of another folder. Both answer what the window shows, so they can be tested without it.
//
// Threads: UI thread (they write a small probe file and the settings).

#include "app/core/user_message.h"

#include <QString>
#include <optional>

namespace tarnel
{

struct OutputFolderCheck {
    bool ready = false;
    QString folder;                     // the folder to save into from now on
    std::optional<UserMessage> message; // a steady status to show, if any
    bool alert = false;                 // sound the alert beep
};

// The current folder when it passes the write test. Otherwise the safe folder of the
// settings (saved, default or fallback), stored under the output-folder key: ready with the
// message "Save folder was not writable. Using safe folder: …" when that one is writable,
// else not ready, with an alert and "Cannot write to save folder: …".
OutputFolderCheck ensureOutputFolderReady(const QString &currentFolder);

struct FolderChoiceResult {
    bool accepted = false;
    QString folder;                     // the chosen folder when accepted
    std::optional<UserMessage> refusal; // steady status (with an alert) when refused
};

// A folder the user picked: taken and stored when it passes the write test; otherwise
// refused with "Cannot write to selected folder: …", the current folder staying as it was.
FolderChoiceResult applyChosenOutputFolder(const QString &chosenFolder);

} // namespace tarnel
