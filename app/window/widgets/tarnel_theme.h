#pragma once
// The dark colour palette of the main window: twenty named colours, each made once from its
// 24-bit hex value. Plain values; any thread may read them.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <cstdint>

namespace tarnel
{

// A colour from 0xRRGGBB and an alpha in [0, 1].
inline QColor vsColor(std::uint32_t rgb, double alpha = 1.0)
{
    QColor c(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
             static_cast<int>(rgb & 0xff));
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

namespace TarnelTheme
{

inline const QColor windowBackground = vsColor(0x14171C);
inline const QColor panelBackground = vsColor(0x171B22);
inline const QColor cardBackground = vsColor(0x1B1F26);
inline const QColor cardHoverBackground = vsColor(0x222833);
inline const QColor previewBackground = vsColor(0x0B0D10);
inline const QColor border = vsColor(0x2F3743);
inline const QColor separator = vsColor(0x27303B);
inline const QColor primaryText = vsColor(0xF3F6FA);
inline const QColor bodyText = vsColor(0xD7DCE5);
inline const QColor secondaryText = vsColor(0x9BA6B5);
inline const QColor mutedText = vsColor(0x7C8797);
inline const QColor buttonBackground = vsColor(0x2A3140);
inline const QColor buttonBorder = vsColor(0x3A4454);
inline const QColor blue = vsColor(0x3B82F6);
inline const QColor blueButton = vsColor(0x2563EB);
inline const QColor recordRed = vsColor(0xEF4444);
inline const QColor stopRed = vsColor(0xB91C1C);
inline const QColor successGreen = vsColor(0x22C55E);
inline const QColor warningOrange = vsColor(0xF59E0B);
inline const QColor errorRed = vsColor(0xF87171);

// The application-wide dark palette used with the Fusion style.
QPalette darkPalette();

// "rgba(r, g, b, a)" for style sheets.
QString cssColor(const QColor &color);

// The interface font at a pixel size and weight.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace TarnelTheme
} // namespace tarnel
