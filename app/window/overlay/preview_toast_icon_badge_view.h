#pragma once
// The round icon of the preview's toast bar: a disc in the accent colour with a white symbol.
// "●", "✓", "…", "=" and "i" are drawn as shapes; any other symbol as bold text. 18 × 18.
// UI thread.

#include <QColor>
#include <QString>
#include <QWidget>

namespace tarnel
{

class PreviewToastIconBadgeView : public QWidget
{
    Q_OBJECT
  public:
    explicit PreviewToastIconBadgeView(QWidget *parent = nullptr);

    QString symbol() const { return symbol_; }
    void setSymbol(const QString &symbol);
    QColor accentColor() const { return accentColor_; }
    void setAccentColor(const QColor &color);

    QSize sizeHint() const override { return QSize(18, 18); }

    // Draws the badge into `painter` over `bounds` (used by paintEvent and by tests).
    static void drawBadge(QPainter &painter, const QRectF &bounds, const QString &symbol,
                          const QColor &accent);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString symbol_;
    QColor accentColor_;
};

} // namespace tarnel
