#include "app/window/shortcut_help/shortcut_help_window.h"

#include "app/core/localization.h"
#include "app/window/keys/shortcut_table.h"
#include "app/window/widgets/tarnel_theme.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace tarnel
{
namespace
{

using namespace TarnelTheme;

constexpr int rowTop = 122; // first row, from the top; rows are 30 apart
constexpr int rowStep = 30;
constexpr int keyColumnX = 70;
constexpr int keyColumnWidth = 150;
constexpr int actionColumnX = 240;
constexpr int actionColumnWidth = 220;
constexpr int lineHeight = 20;
constexpr int okButtonAreaHeight = 60; // the button and the margin below it

// The OK button's top, 12 above where the row after the last would start.
int okButtonTop(int rows)
{
    return rowTop + rows * rowStep - 12;
}

QString qss(const QColor &color)
{
    return QStringLiteral("color: %1; background: transparent;").arg(cssColor(color));
}

// A label at a fixed place, mirrored for right-to-left languages; text cut at the end with an
// ellipsis when it does not fit.
QLabel *placedLabel(QWidget *parent, const QString &text, const QFont &font, const QColor &color, QRect frame,
                    Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setStyleSheet(qss(color));
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (parent->layoutDirection() == Qt::RightToLeft)
        frame.moveLeft(ShortcutHelpWindow::windowWidth - frame.right() - 1);
    label->setGeometry(frame);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, frame.width());
    label->setText(shown);
    if (shown != text)
        label->setToolTip(text);
    return label;
}

} // namespace

int ShortcutHelpWindow::listedRowCount()
{
    int count = 0;
    for (const ShortcutRow &row : shortcutTable())
        count += row.listedInHelp();
    return count;
}

int ShortcutHelpWindow::windowHeight()
{
    // Seven rows make the window 380 high; each further row adds its step.
    return okButtonTop(listedRowCount()) + okButtonAreaHeight;
}

ShortcutHelpWindow::ShortcutHelpWindow(QWidget *parent) : QDialog(parent)
{
    const QString title = localized(QStringLiteral("键盘快捷键"), QStringLiteral("Keyboard Shortcuts"));
    setWindowTitle(title);
    setFixedSize(windowWidth, windowHeight());
    setModal(false);
    QPalette background = palette();
    background.setColor(QPalette::Window, windowBackground);
    setPalette(background);
    setAutoFillBackground(true);

    placedLabel(this, title, systemFont(18, QFont::Bold), primaryText, QRect(30, 30, 460, 28),
                Qt::AlignHCenter);
    placedLabel(this, localized(QStringLiteral("快捷键"), QStringLiteral("Shortcut")),
                systemFont(13, QFont::Bold), secondaryText, QRect(keyColumnX, 78, keyColumnWidth, lineHeight),
                Qt::AlignLeft);
    placedLabel(this, localized(QStringLiteral("操作"), QStringLiteral("Action")),
                systemFont(13, QFont::Bold), secondaryText,
                QRect(actionColumnX, 78, actionColumnWidth, lineHeight), Qt::AlignLeft);

    auto *line = new QFrame(this);
    line->setGeometry(60, 109, 400, 1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(separator)));

    QFont keyFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    keyFont.setPixelSize(13);
    keyFont.setWeight(QFont::Medium);
    const QFont actionFont = systemFont(13, QFont::Normal);
    int top = rowTop;
    for (const ShortcutRow &row : shortcutTable()) {
        if (!row.listedInHelp())
            continue;
        // Key names are this platform's and stay as they are in every language.
        placedLabel(this, QString::fromUtf8(row.keyName), keyFont, bodyText,
                    QRect(keyColumnX, top, keyColumnWidth, lineHeight), Qt::AlignLeft);
        placedLabel(this, row.label(), actionFont, bodyText,
                    QRect(actionColumnX, top, actionColumnWidth, lineHeight), Qt::AlignLeft);
        top += rowStep;
    }

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    // The button's place is 120 x 32 right below the last row; a push button here fills its
    // whole frame, so it keeps a little room above and below to stay clear of that row.
    okButton_->setGeometry(QRect(200, okButtonTop(listedRowCount()), 120, 32).adjusted(0, 4, 0, -2));
    okButton_->setDefault(true);
    okButton_->setAutoDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::close);
}

ShortcutHelp::ShortcutHelp(QWidget *mainWindow) : mainWindow_(mainWindow) {}

ShortcutHelp::~ShortcutHelp()
{
    delete shortcutHelpWindow_.data();
}

bool ShortcutHelp::isVisible() const
{
    return shortcutHelpWindow_ && shortcutHelpWindow_->isVisible();
}

void ShortcutHelp::showKeyboardShortcuts()
{
    if (isVisible()) {
        shortcutHelpWindow_->raise();
        shortcutHelpWindow_->activateWindow();
        return;
    }
    // A window that exists but is hidden is replaced by a new one.
    delete shortcutHelpWindow_.data();

    auto *window = new ShortcutHelpWindow(mainWindow_);
    // Closed by OK, Return, Escape or its close button, it is gone and forgotten.
    window->setAttribute(Qt::WA_DeleteOnClose);
    shortcutHelpWindow_ = window;

    QRect frame(QPoint(0, 0), window->size());
    if (mainWindow_)
        frame.moveCenter(mainWindow_->frameGeometry().center());
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
    window->show();
    window->raise();
    window->activateWindow();
}

void ShortcutHelp::closeKeyboardShortcutsWindow()
{
    if (shortcutHelpWindow_)
        shortcutHelpWindow_->close();
    shortcutHelpWindow_ = nullptr;
}

} // namespace tarnel
