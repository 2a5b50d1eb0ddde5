/*
 * Assembles the dark QPalette from the theme colours, formats colours as CSS rgba() strings for
 * style sheets, and builds fonts at a pixel size.
 */
#include "app/window/widgets/tarnel_theme.h"

#include <QString>

namespace tarnel::TarnelTheme
{

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, windowBackground);
    p.setColor(QPalette::WindowText, bodyText);
    p.setColor(QPalette::Base, panelBackground);
    p.setColor(QPalette::AlternateBase, cardBackground);
    p.setColor(QPalette::ToolTipBase, buttonBackground);
    p.setColor(QPalette::ToolTipText, primaryText);
    p.setColor(QPalette::PlaceholderText, mutedText);
    p.setColor(QPalette::Text, bodyText);
    p.setColor(QPalette::Button, buttonBackground);
    p.setColor(QPalette::ButtonText, bodyText);
    p.setColor(QPalette::BrightText, primaryText);
    p.setColor(QPalette::Light, buttonBorder);
    p.setColor(QPalette::Midlight, buttonBorder);
    p.setColor(QPalette::Mid, border);
    p.setColor(QPalette::Dark, previewBackground);
    // Shadow is plain black, the one role not taken from a named theme colour.
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, blueButton);
    p.setColor(QPalette::HighlightedText, primaryText);
    p.setColor(QPalette::Link, blue);
    // Disabled text in every text role uses the muted colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, mutedText);
    // Disabled buttons sit on the card background.
    p.setColor(QPalette::Disabled, QPalette::Button, cardBackground);
    return p;
}

// The alpha is written with three decimals. Example: an alpha of 0.5 with zero red, green and blue
// gives "rgba(0, 0, 0, 0.500)".
QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// The application's default family with only pixel size and weight set.
QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace tarnel::TarnelTheme
