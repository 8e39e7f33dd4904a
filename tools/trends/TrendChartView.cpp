#include "TrendChartView.h"

#include "FailureHandler.h"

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
#include <limits>

namespace {

constexpr int Top = 8;
constexpr int Bottom = 6;
// Room for the value labels between the names and the plot.
constexpr int ValueLabels = 56;

} // namespace

TTrendChartView::TTrendChartView(const QString& Title, const std::vector<TSeries>& Series,
                                 bool Legend, QWidget* Parent)
    : QChartView(Parent), FChart(new QChart), FTimeAxis(new QValueAxis), FValueAxis(new QValueAxis),
      FLegend(Legend) {
    setChart(FChart);
    setRenderHint(QPainter::Antialiasing, false);
    setFrameShape(QFrame::NoFrame);
    FChart->setBackgroundRoundness(0);
    FChart->setMargins({});
    FChart->layout()->setContentsMargins(0, 0, 0, 0);

    FTimeAxis->setLabelsVisible(false);
    FTimeAxis->setTickType(QValueAxis::TicksDynamic);
    FValueAxis->setLabelFormat(QStringLiteral("%.4g"));
    FValueAxis->setTickCount(4);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    FValueAxis->setLabelsFont(small);
    FChart->addAxis(FTimeAxis, Qt::AlignBottom);
    FChart->addAxis(FValueAxis, Qt::AlignLeft);

    for (const TSeries& series : Series) {
        auto* line = new QLineSeries;
        line->setName(series.Name);
        QPen pen(series.Color);
        pen.setWidthF(1.2);
        line->setPen(pen);
        FChart->addSeries(line);
        line->attachAxis(FTimeAxis);
        line->attachAxis(FValueAxis);
        FSeries.push_back(line);
    }

    QLegend* legend = FChart->legend();
    legend->setVisible(Legend);
    if (Legend) {
        legend->detachFromChart();
        legend->setAlignment(Qt::AlignLeft);
        legend->setFont(small);
        legend->setBackgroundVisible(false);
        for (QLegendMarker* marker : legend->markers()) {
            connect(marker, &QLegendMarker::clicked, this, [this, marker] {
                CatchAtQtBoundary([&] {
                    QAbstractSeries* series = marker->series();
                    series->setVisible(!series->isVisible());
                    // A hidden series keeps its marker, dimmed, to be shown again.
                    marker->setVisible(true);
                    QColor label = marker->labelBrush().color();
                    label.setAlphaF(series->isVisible() ? 1.0f : 0.4f);
                    marker->setLabelBrush(label);
                    FitValueAxis();
                });
            });
        }
    }

    FTitle = new QGraphicsSimpleTextItem(Title, FChart);
    FCrosshair = new QGraphicsLineItem(FChart);
    FCrosshair->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    FCrosshair->setZValue(100);
    FCrosshair->hide();
}

void TTrendChartView::SetMargins(int Gutter, int Right) {
    FGutter = Gutter;
    FRight = Right;
    PlacePlotArea();
}

void TTrendChartView::SetTimeRange(double From, double To, double FirstTick, double TickStep) {
    // The axis lays out its grid at every change: the old step over the new span (or the new
    // step over the old one) could ask for millions of lines. One line meanwhile.
    FTimeAxis->setTickInterval(std::max({To - From, FTimeAxis->max() - FTimeAxis->min(), 1.0}));
    FTimeAxis->setRange(From, To);
    FTimeAxis->setTickAnchor(FirstTick);
    if (TickStep > 0) {
        FTimeAxis->setTickInterval(TickStep);
    }
}

void TTrendChartView::SetPoints(int Series, const QList<QPointF>& Points) {
    FSeries[static_cast<std::size_t>(Series)]->replace(Points);
}

bool TTrendChartView::SeriesVisible(int Series) const {
    return FSeries[static_cast<std::size_t>(Series)]->isVisible();
}

void TTrendChartView::FitValueAxis() {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const double from = FTimeAxis->min();
    const double to = FTimeAxis->max();
    for (const QLineSeries* series : FSeries) {
        if (!series->isVisible()) {
            continue;
        }
        for (const QPointF& point : series->points()) {
            if (point.x() >= from && point.x() <= to) {
                low = std::min(low, point.y());
                high = std::max(high, point.y());
            }
        }
    }
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    const double pad = std::max((high - low) * 0.08, 0.5);
    FValueAxis->setRange(low - pad, high + pad);
    FValueAxis->applyNiceNumbers();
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
    FTitle->setPos(6, Top - 2);
    if (FLegend) {
        const qreal below = FTitle->boundingRect().height() + 2;
        FChart->legend()->setGeometry(
            QRectF(0, Top + below, FGutter - ValueLabels, plot.height() - below));
    }
}
