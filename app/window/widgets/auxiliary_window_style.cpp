/*
 * Builds the widgets and settings shared by the small secondary windows: plain fonts at a pixel
 * size, theme-coloured labels, fixed-size rounded buttons styled by a style sheet, a filled window
 * background and centring over an anchor widget or the primary screen.
 */
#include "app/window/widgets/auxiliary_window_style.h"

#include "app/window/widgets/tarnel_theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace tarnel::auxiliary_window
{

using namespace TarnelTheme;

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    // Transparent so the window's filled background shows through.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
    return l;
}

QPushButton *pushButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(font(13, QFont::Medium));
    // Every such button is 120×32 whatever its text.
    button->setFixedSize(120, 32);
    // `:default` applies to the button that Return activates; `:pressed` darkens while held.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 7px; }"
                       "QPushButton:default { background: %4; border-color: %5; }"
                       "QPushButton:pressed { background: %6; }")
            .arg(cssColor(buttonBackground), cssColor(primaryText), cssColor(buttonBorder),
                 cssColor(blueButton), cssColor(blue), cssColor(cardHoverBackground)));
    return button;
}

void applyWindowBackground(QWidget &window)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, windowBackground);
    window.setPalette(palette);
    // Without auto-fill the palette's Window colour is not painted behind the children.
    window.setAutoFillBackground(true);
}

void placeCentredOver(QWidget &window, const QWidget *anchor)
{
    QRect area;
    // A hidden anchor has no useful geometry, so the primary screen's available area is used
    // instead.
    if (anchor && anchor->isVisible())
        area = anchor->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no anchor and no screen the area stays invalid and the window is not moved.
    if (area.isValid())
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

} // namespace tarnel::auxiliary_window
