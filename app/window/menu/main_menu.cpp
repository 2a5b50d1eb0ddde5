#include "app/window/menu/main_menu.h"

#include "app/core/localization.h"
#include "app/window/keys/shortcut_table.h"

#include <QAction>
#include <QKeySequence>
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

MainMenuItem item(WindowCommand command)
{
    MainMenuItem entry;
    entry.command = command;
    return entry;
}

} // namespace

const std::vector<MainMenuSection> &mainMenuSections()
{
    using C = WindowCommand;
    static const std::vector<MainMenuSection> sections = {
        {QStringLiteral("TARNEL"),
         QStringLiteral("TARNEL"),
         false,
         {item(C::ShowAbout), separator(), item(C::Quit)}},
        {QStringLiteral("文件"),
         QStringLiteral("File"),
         true,
         {item(C::SnapPhoto), item(C::ToggleRecording), separator(), item(C::OpenSaveFolder)}},
        {QStringLiteral("视图"),
         QStringLiteral("View"),
         true,
         {item(C::ToggleFullscreen), separator(), item(C::ZoomIn), item(C::ZoomOut), item(C::ResetZoom),
          separator(), item(C::ShowCameraControls)}},
        {QStringLiteral("帮助"), QStringLiteral("Help"), true, {item(C::ShowKeyboardShortcuts)}},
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
            const ShortcutRow *row = shortcutRowFor(entry.command);
            Q_ASSERT(row);
            auto *menuItem = menu->addAction(row->label());
            menuItem->setData(static_cast<int>(entry.command));
            if (row->hasKey())
                menuItem->setShortcut(QKeySequence(row->key));
            // A key the filter reads is only shown: a shortcut limited to the open menu itself
            // never competes with the filter. The menu's own keys work in every window.
            menuItem->setShortcutContext(
                row->handler == ShortcutHandler::KeyFilter ? Qt::WidgetShortcut : Qt::ApplicationShortcut);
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
