#pragma once
// The folder snapshots and recordings are saved into: checked before every save (a folder
// that has become unusable is replaced by the safe one, with a message), opened in the user's
// file manager, or replaced by one the user chooses.
//
// Thread: UI thread only.

#include <QString>
#include <functional>

class QWidget;

namespace tarnel
{

class SoundEffects;
class StatusLine;

class SaveFolder
{
  public:
    // The desktop operations, replaceable in tests.
    struct Desktop {
        // A modal chooser for directories only (new folders allowed) starting in `start`;
        // empty when cancelled. QFileDialog when not set.
        std::function<QString(QWidget *parent, const QString &start)> chooseDirectory;
        // Shows the folder in the user's file manager. QDesktopServices when not set.
        std::function<bool(const QString &folder)> openInFileManager;
    };

    // `status` and `sounds` are borrowed and must outlive the folder.
    SaveFolder(StatusLine &status, SoundEffects &sounds, Desktop desktop = {},
               QWidget *dialogParent = nullptr);

    // The save folder: the saved one, else the default, else the fallback (settings rules).
    const QString &folderPath() const { return folderPath_; }

    // True when the folder takes files, perhaps after switching to the safe folder; reports
    // every problem in the status line (and beeps when nothing is usable).
    bool ensureOutputFolderReady();

    // Creates the folder (and its parents) right before a file goes into it; on failure shows
    // the message given in Simplified Chinese and English, followed by the system's reason.
    bool createOutputFolder(const QString &failureZh, const QString &failureEn);

    void openFolderClicked();
    void chooseFolderClicked();

  private:
    StatusLine &status_;
    SoundEffects &sounds_;
    Desktop desktop_;
    QWidget *dialogParent_;
    QString folderPath_;
};

} // namespace tarnel
