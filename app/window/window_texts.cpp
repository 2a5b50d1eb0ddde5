/*
 * Translates interface strings with a fixed English-to-Chinese table and hands each pair to
 * `localized` to pick the text shown.
 */
#include "app/window/window_texts.h"

#include "app/core/localization.h"

#include <QHash>

namespace tarnel
{

QString chineseTextFor(const QString &english)
{
    // Built once, on the first call.
    static const QHash<QString, QString> table = {
        {QStringLiteral("Language"), QStringLiteral("语言")},
        {QStringLiteral("Camera"), QStringLiteral("摄像头")},
        {QStringLiteral("Device"), QStringLiteral("设备")},
        {QStringLiteral("Refresh"), QStringLiteral("刷新")},
        {QStringLiteral("Resolution"), QStringLiteral("分辨率")},
        {QStringLiteral("Capture"), QStringLiteral("拍摄")},
        {QStringLiteral("Snap"), QStringLiteral("拍照")},
        {QStringLiteral("Record"), QStringLiteral("录像")},
        {QStringLiteral("Stop"), QStringLiteral("停止")},
        {QStringLiteral("Open Folder"), QStringLiteral("打开文件夹")},
        {QStringLiteral("Choose Folder"), QStringLiteral("选择文件夹")},
        {QStringLiteral("Preview Fullscreen"), QStringLiteral("全屏预览")},
        {QStringLiteral("Image Zoom"), QStringLiteral("图像缩放")},
        {QStringLiteral("Original View"), QStringLiteral("原始视图")},
        {QStringLiteral("View"), QStringLiteral("视图")},
        {QStringLiteral("Horizontal Mirror"), QStringLiteral("水平镜像")},
        {QStringLiteral("Rotation"), QStringLiteral("旋转")},
        {QStringLiteral("Status"), QStringLiteral("状态")},
        {QStringLiteral("On"), QStringLiteral("开")},
        {QStringLiteral("Off"), QStringLiteral("关")},
        {QStringLiteral("Shortcut"), QStringLiteral("快捷键")},
    };
    // A string missing from the table comes back as its English text.
    return table.value(english, english);
}

QString localizedUiText(const QString &english)
{
    // For an untranslated string both arguments are the English text.
    return localized(chineseTextFor(english), english);
}

} // namespace tarnel
