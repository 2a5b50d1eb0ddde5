#pragma once
// The messages that explain how this operating system works: how a user gets access to the
// camera, and that the computer is going to sleep or has woken up. Like every message they are
// given in Simplified Chinese and English and looked up through localized(); the text table
// holds the other languages under the English text.

#include <QString>

namespace tarnel
{

// A message in its two source languages (UTF-8), kept until it is shown.
struct SourceText {
    const char *zh;
    const char *en;

    QString chinese() const { return QString::fromUtf8(zh); }
    QString english() const { return QString::fromUtf8(en); }
};

namespace platform_texts
{

// The alert shown when the camera device cannot be opened: the lasting fix for a user
// without access is the video group (the logged-in seat only covers local sessions).
inline constexpr SourceText cameraPermissionAdvice{
    "请允许 TARNEL 使用摄像头：将当前用户加入 video 组（sudo usermod -aG video $USER），然后重新登录。",
    "Allow TARNEL to use the camera: add your user to the video group (sudo usermod -aG video $USER), then "
    "log "
    "in again."};

// The second line of the "Camera unavailable" preview message, short enough for the preview.
inline constexpr SourceText cameraAccessHint{
    "请允许 TARNEL 访问摄像头：加入 video 组，或直接在本机登录。",
    "Allow TARNEL camera access: join the video group or log in directly at this computer."};

// Transient status when the system is about to suspend.
inline constexpr SourceText computerWillSleep{"电脑即将睡眠，录像已停止。",
                                              "The computer will sleep. Recording stopped."};

// Transient status after the system has resumed.
inline constexpr SourceText computerWokeUp{"电脑已唤醒，正在重新连接摄像头…",
                                           "The computer woke up. Reconnecting camera…"};

} // namespace platform_texts
} // namespace tarnel
