#pragma once
// Shared look of the small windows beside the main window (about, diagnostic report): the
// theme's fonts, colours and rounded push buttons, and their placement over the main window.
// UI thread.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tarnel::auxiliary_window
{

// The interface font at a pixel size (sizes are given as the window's layout measures them).
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// A label in one of the theme's text colours on a transparent background.
QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

// A rounded push button; the default button (the one Return presses) is drawn in blue.
QPushButton *pushButton(const QString &text, QWidget *parent);

// Paints the window in the theme's window background.
void applyWindowBackground(QWidget &window);

// Centres `window` over `anchor`, or on the screen when there is no anchor.
void placeCentredOver(QWidget &window, const QWidget *anchor);

} // namespace tarnel::auxiliary_window
