#include "app/window/menu/main_menu.h"

#include "app/core/localization.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tarnel
{
namespace
{

MainMenuItem separator()
{
    MainMenuItem line;
    line.separator = true;
    return line;
}

MainMenuItem item(WindowCommand command, const char *zh, const char *en, QKeySequence key = {},
                  bool handledByFilter = false)
{
    return MainMenuItem{false, command, QString::fromUtf8(zh), QString::fromUtf8(en), key, handledByFilter};
}

} // namespace

const std::vector<MainMenuSection> &mainMenuSections()
{
    static const std::vector<MainMenuSection> sections = {
        {QStringLiteral("TARNEL"),
         QStringLiteral("TARNEL"),
         false,
         {item(WindowCommand::ShowAbout, "关于 TARNEL", "About TARNEL"), separator(),
          item(WindowCommand::Quit, "退出 TARNEL", "Quit TARNEL", QKeySequence(Qt::CTRL | Qt::Key_Q))}},
        {QStringLiteral("文件"),
         QStringLiteral("File"),
         true,
         {item(WindowCommand::SnapPhoto, "拍照", "Snap Photo", QKeySequence(Qt::Key_Space), true),
          item(WindowCommand::ToggleRecording, "开始 / 停止录像", "Start / Stop Recording",
               QKeySequence(Qt::CTRL | Qt::Key_R), true),
          separator(), item(WindowCommand::OpenSaveFolder, "打开保存文件夹", "Open Save Folder")}},
        {QStringLiteral("视图"),
         QStringLiteral("View"),
         true,
         {item(WindowCommand::ToggleFullscreen, "进入 / 退出全屏", "Enter / Exit Fullscreen",
               QKeySequence(Qt::CTRL | Qt::Key_F), true),
          separator(), item(WindowCommand::ZoomIn, "放大", "Zoom In", QKeySequence(Qt::Key_Plus), true),
          item(WindowCommand::ZoomOut, "缩小", "Zoom Out", QKeySequence(Qt::Key_Minus), true),
          item(WindowCommand::ResetZoom, "重置缩放", "Reset Zoom", QKeySequence(Qt::Key_0), true)}},
        {QStringLiteral("帮助"),
         QStringLiteral("Help"),
         true,
         {item(WindowCommand::ShowKeyboardShortcuts, "键盘快捷键", "Keyboard Shortcuts",
               QKeySequence(Qt::CTRL | Qt::Key_Slash))}},
    };
    return sections;
}

void buildMainMenu(QMenuBar &bar, const WindowActionLookup &actionFor)
{
    // The bar owns the menus it made; rebuilding replaces them and, with them, their items.
    bar.clear();
    for (QMenu *old : bar.findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        delete old;

    for (const MainMenuSection &section : mainMenuSections()) {
        const QString title = section.localizedTitle ? localized(section.chineseTitle, section.englishTitle)
                                                     : section.englishTitle;
        QMenu *menu = bar.addMenu(title);
        for (const MainMenuItem &entry : section.items) {
            if (entry.separator) {
                menu->addSeparator();
                continue;
            }
            // The menu's own item, so that its title and key stay the menu's business while
            // the window's action stays the one thing that carries the command out.
            auto *menuItem = menu->addAction(localized(entry.chineseTitle, entry.englishTitle));
            menuItem->setData(static_cast<int>(entry.command));
            menuItem->setShortcut(entry.key);
            // A key the filter reads is only shown: a shortcut limited to the open menu itself
            // never competes with the filter. The menu's own keys work in every window.
            menuItem->setShortcutContext(entry.keyHandledByFilter ? Qt::WidgetShortcut
                                                                  : Qt::ApplicationShortcut);
            QAction *action = actionFor ? actionFor(entry.command) : nullptr;
            if (!action) {
                menuItem->setEnabled(false);
                continue;
            }
            menuItem->setEnabled(action->isEnabled());
            QObject::connect(action, &QAction::enabledChanged, menuItem, &QAction::setEnabled);
            QObject::connect(menuItem, &QAction::triggered, action, [action] { action->trigger(); });
        }
    }
}

} // namespace tarnel
