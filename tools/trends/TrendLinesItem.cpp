#include "TrendLinesItem.h"

#include "FailureHandler.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <utility>

TTrendLinesItem::TTrendLinesItem(QGraphicsItem* Parent) : QGraphicsItem(Parent) {}

void TTrendLinesItem::SetPlot(const QRectF& Plot) {
    prepareGeometryChange();
    FPlot = Plot;
}

void TTrendLinesItem::SetRanges(double XFrom, double XTo, double YFrom, double YTo) {
    FXFrom = XFrom;
    FXTo = XTo;
    FYFrom = YFrom;
    FYTo = YTo;
    update();
}

void TTrendLinesItem::SetGrid(std::vector<double> Ticks) {
    FTicks = std::move(Ticks);
    update();
}

void TTrendLinesItem::SetValueLines(int Count) {
    FValueLines = Count;
    update();
}

void TTrendLinesItem::SetLines(const std::vector<QColor>& Colors) {
    FLines.assign(Colors.size(), TLine{});
    for (std::size_t line = 0; line < Colors.size(); ++line) {
        FLines[line].Color = Colors[line];
    }
    update();
}

void TTrendLinesItem::SetLine(int Line, std::vector<QPointF> Points) {
    FLines[static_cast<std::size_t>(Line)].Points = std::move(Points);
    update();
}

void TTrendLinesItem::SetLineVisible(int Line, bool Visible) {
    FLines[static_cast<std::size_t>(Line)].Visible = Visible;
    update();
}

void TTrendLinesItem::SetLineColour(int Line, const QColor& Colour) {
    FLines[static_cast<std::size_t>(Line)].Color = Colour;
    update();
}

void TTrendLinesItem::SetGaps(std::vector<double> Gaps) {
    FGaps = std::move(Gaps);
    update();
}

void TTrendLinesItem::SetColours(const QColor& Ground, const QColor& Grid, const QColor& Border) {
    FGround = Ground;
    FGrid = Grid;
    FBorder = Border;
    update();
}

void TTrendLinesItem::paint(QPainter* Painter, const QStyleOptionGraphicsItem*, QWidget*) {
    CatchAtQtBoundary([&] {
        Painter->save();
        Paint(*Painter);
        Painter->restore();
    });
}

void TTrendLinesItem::Paint(QPainter& Painter) {
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.fillRect(FPlot, FGround);
    if (!(FXTo > FXFrom) || !(FYTo > FYFrom)) {
        return;
    }
    // Within the plot alone: the charts repaint their whole viewport on every change, and the
    // lines just outside the span would otherwise run over the gutter and its labels.
    Painter.setClipRect(FPlot, Qt::IntersectClip);
    const double xScale = FPlot.width() / (FXTo - FXFrom);
    const double yScale = FPlot.height() / (FYTo - FYFrom);

    QPen grid(FGrid);
    grid.setCosmetic(true);
    Painter.setPen(grid);
    for (const double tick : FTicks) {
        const double x = FPlot.left() + (tick - FXFrom) * xScale;
        Painter.drawLine(QPointF(x, FPlot.top()), QPointF(x, FPlot.bottom()));
    }
    for (int line = 1; line + 1 < FValueLines; ++line) {
        const double y = FPlot.top() + FPlot.height() * line / (FValueLines - 1);
        Painter.drawLine(QPointF(FPlot.left(), y), QPointF(FPlot.right(), y));
    }

    for (const TLine& line : FLines) {
        if (!line.Visible || line.Points.empty()) {
            continue;
        }
        FPixels.resize(static_cast<qsizetype>(line.Points.size()));
        for (std::size_t i = 0; i < line.Points.size(); ++i) {
            const QPointF& point = line.Points[i];
            FPixels[static_cast<qsizetype>(i)] =
                QPointF(FPlot.left() + (point.x() - FXFrom) * xScale,
                        FPlot.bottom() - (point.y() - FYFrom) * yScale);
        }
        QPen pen(line.Color);
        pen.setCosmetic(true); // one pixel, the fast way
        Painter.setPen(pen);
        // A polyline for each run of points between gaps.
        auto gap = FGaps.begin();
        std::size_t start = 0;
        for (std::size_t i = 1; i <= line.Points.size(); ++i) {
            if (i < line.Points.size()) {
                gap = std::lower_bound(gap, FGaps.end(), line.Points[i - 1].x(),
                                       [](double Gap, double X) { return Gap <= X; });
                if (gap == FGaps.end() || *gap > line.Points[i].x()) {
                    continue;
                }
            }
            // A frame alone between two gaps is a dot.
            if (i - start == 1) {
                Painter.drawPoint(FPixels[static_cast<qsizetype>(start)]);
            } else {
                Painter.drawPolyline(FPixels.constData() + start, static_cast<int>(i - start));
            }
            start = i;
        }
    }
    QPen border(FBorder);
    border.setCosmetic(true);
    Painter.setPen(border);
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(FPlot.adjusted(0, 0, -1, -1));
}
