#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

// The plot area of a chart: its ground, its grid and its lines, drawn straight onto it.
// Qt Charts' own line series works out an outline of every line for the mouse at each
// change, which costs more than the whole redraw may (a few thousand points a series, nine
// series): the charts keep their value axis and legend, and their lines are drawn here as
// polylines. (Qt Charts leaves the ground of a plot area unpainted once it is placed by hand
// inside a layout; it is painted here too.)
class TTrendLinesItem : public QGraphicsItem {
public:
    explicit TTrendLinesItem(QGraphicsItem* Parent = nullptr);

    // The plot area, in the chart's pixels.
    void SetPlot(const QRectF& Plot);
    // What the plot's edges stand for: time (seconds) across, the value up.
    void SetRanges(double XFrom, double XTo, double YFrom, double YTo);
    // Vertical grid lines at these times; ValueLines horizontal ones across the value range.
    void SetGrid(std::vector<double> Ticks);
    void SetValueLines(int Count);
    // The lines, one a colour, all empty.
    void SetLines(const std::vector<QColor>& Colors);
    void SetLine(int Line, std::vector<QPointF> Points);
    void SetLineVisible(int Line, bool Visible);
    void SetLineColour(int Line, const QColor& Colour);
    // The times (seconds) of the frames after gaps: no line is drawn into such a time from a
    // point before it.
    void SetGaps(std::vector<double> Gaps);
    // The ground of the plot, and the colours of its grid and its border.
    void SetColours(const QColor& Ground, const QColor& Grid, const QColor& Border);

    const std::vector<QPointF>& Points(int Line) const {
        return FLines[static_cast<std::size_t>(Line)].Points;
    }

    QRectF boundingRect() const override { return FPlot; }
    void paint(QPainter* Painter, const QStyleOptionGraphicsItem* Option, QWidget* Widget) override;

private:
    void Paint(QPainter& Painter);

    struct TLine {
        std::vector<QPointF> Points;
        QColor Color;
        bool Visible = true;
    };

    QRectF FPlot;
    double FXFrom = 0;
    double FXTo = 1;
    double FYFrom = 0;
    double FYTo = 1;
    std::vector<double> FTicks;
    int FValueLines = 0;
    std::vector<TLine> FLines;
    std::vector<double> FGaps;
    QColor FGround;
    QColor FGrid;
    QColor FBorder;
    QPolygonF FPixels; // kept between paints, so that painting allocates nothing
};
