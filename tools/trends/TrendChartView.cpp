#include "TrendChartView.h"

#include "FailureHandler.h"
#include "TrendLinesItem.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace {

constexpr int Top = 8;
constexpr int Bottom = 6;

} // namespace

TTrendChartView::TTrendChartView(const QString& Title, const std::vector<TSeries>& Series,
                                 bool Legend, QWidget* Parent)
    // The chart given at once: a view made without one makes a chart of its own, which a
    // chart set later does not free.
    : QChartView(new QChart, Parent), FChart(chart()), FTimeAxis(new QValueAxis),
      FValueAxis(new QValueAxis), FLines(new TTrendLinesItem), FLegend(Legend) {
    // The window's colour around the plot, white inside it.
    FChart->setBackgroundVisible(false);
    setBackgroundBrush(palette().window());
    setRenderHint(QPainter::Antialiasing, false);
    setFrameShape(QFrame::NoFrame);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    FChart->setMargins({});
    // The value labels in the user's locale, as every other number of the window.
    FChart->setLocalizeNumbers(true);
    FChart->layout()->setContentsMargins(0, 0, 0, 0);

    // The time axis only carries the series; its grid is drawn with the lines.
    FTimeAxis->setVisible(false);
    FValueAxis->setLabelFormat(QStringLiteral("%.4g"));
    FValueAxis->setTickCount(4);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    FValueAxis->setLabelsFont(small);
    FValueAxis->setGridLineVisible(false);
    // The labels have the gutter's room, which the axis does not measure.
    FValueAxis->setTruncateLabels(false);
    FValueAxis->setLineVisible(false);
    FChart->addAxis(FTimeAxis, Qt::AlignBottom);
    FChart->addAxis(FValueAxis, Qt::AlignLeft);

    FLines->setParentItem(FChart);
    std::vector<QColor> colors;
    for (const TSeries& series : Series) {
        auto* line = new QLineSeries;
        line->setName(series.Name);
        line->setColor(series.Color);
        FChart->addSeries(line);
        line->attachAxis(FTimeAxis);
        line->attachAxis(FValueAxis);
        FSeries.push_back(line);
        colors.push_back(series.Color);
    }
    FLines->SetLines(colors);

    QLegend* legend = FChart->legend();
    legend->setVisible(Legend);
    if (Legend) {
        legend->detachFromChart();
        legend->setAlignment(Qt::AlignLeft);
        legend->setFont(small);
        legend->setBackgroundVisible(false);
        const QList<QLegendMarker*> markers = legend->markers();
        for (int i = 0; i < markers.size(); ++i) {
            connect(markers[i], &QLegendMarker::clicked, this, [this, i] {
                CatchAtQtBoundary([&] { SetSeriesVisible(i, !SeriesVisible(i)); });
            });
        }
    }

    FTitle = new QGraphicsSimpleTextItem(Title, FChart);
    FCrosshair = new QGraphicsLineItem(FChart);
    FCrosshair->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    FCrosshair->setZValue(100);
    FCrosshair->hide();
    // Above the chart's ground, below its value axis.
    FLines->setZValue(1);
}

void TTrendChartView::SetMargins(int Gutter, int Right) {
    FGutter = Gutter;
    FRight = Right;
    PlacePlotArea();
}

void TTrendChartView::SetTimeRange(double From, double To, std::vector<double> Ticks) {
    FFrom = From;
    FTo = To;
    FTimeAxis->setRange(From, To);
    FLines->SetGrid(std::move(Ticks));
}

void TTrendChartView::SetPoints(int Series, std::vector<QPointF> Points) {
    FLines->SetLine(Series, std::move(Points));
}

const std::vector<QPointF>& TTrendChartView::Points(int Series) const {
    return FLines->Points(Series);
}

bool TTrendChartView::SeriesVisible(int Series) const {
    return FSeries[static_cast<std::size_t>(Series)]->isVisible();
}

void TTrendChartView::SetSeriesVisible(int Series, bool Visible) {
    QLineSeries* series = FSeries[static_cast<std::size_t>(Series)];
    series->setVisible(Visible);
    FLines->SetLineVisible(Series, Visible);
    // A hidden line keeps its name in the legend, dimmed, to be shown again.
    for (QLegendMarker* marker : FChart->legend()->markers(series)) {
        marker->setVisible(true);
        QColor label = palette().windowText().color();
        label.setAlphaF(Visible ? 1.0f : 0.4f);
        marker->setLabelBrush(label);
    }
    FitValueAxis();
}

void TTrendChartView::FitValueAxis() {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t series = 0; series < FSeries.size(); ++series) {
        if (!FSeries[series]->isVisible()) {
            continue;
        }
        for (const QPointF& point : FLines->Points(static_cast<int>(series))) {
            if (point.x() >= FFrom && point.x() <= FTo) {
                low = std::min(low, point.y());
                high = std::max(high, point.y());
            }
        }
    }
    if (!(low <= high)) {
        // No point within the span (a silence of the recording, a zoom between two frames):
        // the lines still cross the plot, from the last point before it to the first after.
        for (std::size_t series = 0; series < FSeries.size(); ++series) {
            if (!FSeries[series]->isVisible()) {
                continue;
            }
            const std::vector<QPointF>& points = FLines->Points(static_cast<int>(series));
            const auto after = std::find_if(points.begin(), points.end(),
                                            [this](const QPointF& P) { return P.x() > FTo; });
            if (after != points.begin() && after != points.end()) {
                low = std::min({low, after->y(), std::prev(after)->y()});
                high = std::max({high, after->y(), std::prev(after)->y()});
            }
        }
    }
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    const double pad = std::max((high - low) * 0.08, 0.5);
    // Compared with the range last asked for: the axis holds the nice numbers made of it.
    if (FAskedLow != low - pad || FAskedHigh != high + pad) {
        FAskedLow = low - pad;
        FAskedHigh = high + pad;
        FValueAxis->setRange(FAskedLow, FAskedHigh);
        FValueAxis->applyNiceNumbers();
    }
    FLines->SetRanges(FFrom, FTo, FValueAxis->min(), FValueAxis->max());
    FLines->SetValueLines(FValueAxis->tickCount());
}

void TTrendChartView::SetCrosshair(int X) {
    if (X < 0) {
        FCrosshair->hide();
        return;
    }
    const QRectF plot = FChart->plotArea();
    FCrosshair->setLine(X + 0.5, plot.top(), X + 0.5, plot.bottom());
    FCrosshair->show();
}

void TTrendChartView::resizeEvent(QResizeEvent* Event) {
    CatchAtQtBoundary([&] {
        QChartView::resizeEvent(Event);
        PlacePlotArea();
    });
}

void TTrendChartView::PlacePlotArea() {
    const QRectF plot(FGutter, Top, std::max(1, width() - FGutter - FRight),
                      std::max(1, height() - Top - Bottom));
    FChart->setPlotArea(plot);
    // A chart lays out its axes again only when their range changes: the value labels would
    // stay where the plot area was before.
    const double low = FValueAxis->min();
    const double high = FValueAxis->max();
    FValueAxis->setRange(low, high + 1);
    FValueAxis->setRange(low, high);
    FLines->SetPlot(plot);
    FTitle->setPos(6, Top - 2);
    if (FLegend) {
        const qreal below = FTitle->boundingRect().height() + 2;
        FChart->legend()->setGeometry(
            QRectF(0, Top + below, FGutter - VALUE_LABELS, plot.height() - below));
    }
}
