/*
 * A fixed table of Chinese and English pairs for the control labels, searched linearly by English
 * text; localizedUiText passes the match to localized().
 */
#include "app/window/texts/window_texts.h"

#include "app/core/localization.h"

namespace tarnel
{

QString chineseTextFor(const QString &english)
{
    // Chinese first, then English, as every text is given at its call site.
    static const struct {
        const char *zh;
        const char *en;
    } labels[] = {
        {"语言", "Language"},
        {"摄像头", "Camera"},
        {"设备", "Device"},
        {"刷新", "Refresh"},
        {"分辨率", "Resolution"},
        {"拍摄", "Capture"},
        {"拍照", "Snap"},
        {"录像", "Record"},
        {"停止", "Stop"},
        {"打开文件夹", "Open Folder"},
        {"选择文件夹", "Choose Folder"},
        {"全屏预览", "Preview Fullscreen"},
        {"图像缩放", "Image Zoom"},
        {"原始视图", "Original View"},
        {"视图", "View"},
        {"水平镜像", "Horizontal Mirror"},
        {"旋转", "Rotation"},
        {"状态", "Status"},
        {"开", "On"},
        {"关", "Off"},
        {"快捷键", "Shortcut"},
    };
    // The match is exact and case-sensitive, and the first listed pair wins.
    for (const auto &label : labels) {
        if (english == QLatin1String(label.en))
            return QString::fromUtf8(label.zh);
    }
    // An unlisted label is returned unchanged, so a caller that uses it as the Chinese text shows
    // English in both languages.
    return english;
}

QString localizedUiText(const QString &english)
{
    return localized(chineseTextFor(english), english);
}

} // namespace tarnel
