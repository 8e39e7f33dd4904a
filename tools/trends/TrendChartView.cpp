#include "TrendChartView.h"

#include "ColourContrast.h"
#include "FailureHandler.h"
#include "TrendLinesItem.h"

#include <QChart>
#include <QEvent>
#include <QFontMetrics>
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

constexpr int Bottom = 6;
// A hidden series' name stays in the legend, this dim.
constexpr float HiddenAlpha = 0.4f;

} // namespace

TTrendChartView::TTrendChartView(const QString& Title, const std::vector<TSeries>& Series,
                                 bool Legend, QWidget* Parent)
    // The chart given at once: a view made without one makes a chart of its own, which a
    // chart set later does not free.
    : QChartView(new QChart, Parent), FChart(chart()), FTimeAxis(new QValueAxis),
      FValueAxis(new QValueAxis), FLines(new TTrendLinesItem), FLegend(Legend) {
    // The window's colour around the plot, the palette's ground for text inside it.
    FChart->setBackgroundVisible(false);
    setRenderHint(QPainter::Antialiasing, false);
    setFrameShape(QFrame::NoFrame);
    // A capture dropped on a chart is the window's to open.
    setAcceptDrops(false);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    FChart->setMargins({});
    // The value labels in the user's locale, as every other number of the window.
    FChart->setLocalizeNumbers(true);
    FChart->layout()->setContentsMargins(0, 0, 0, 0);

    // The time axis only carries the series; its grid is drawn with the lines.
    FTimeAxis->setVisible(false);
    FValueAxis->setLabelFormat(QStringLiteral("%.4g"));
    FValueAxis->setTickCount(4);
    FValueAxis->setGridLineVisible(false);
    // The labels have the gutter's room, which the axis does not measure.
    FValueAxis->setTruncateLabels(false);
    FValueAxis->setLineVisible(false);
    FChart->addAxis(FTimeAxis, Qt::AlignBottom);
    FChart->addAxis(FValueAxis, Qt::AlignLeft);

    FLines->setParentItem(FChart);
    for (const TSeries& series : Series) {
        auto* line = new QLineSeries;
        line->setName(series.Name);
        FChart->addSeries(line);
        line->attachAxis(FTimeAxis);
        line->attachAxis(FValueAxis);
        FSeries.push_back(line);
        FColours.push_back(series.Color);
    }
    FLines->SetLines(FColours);

    QLegend* legend = FChart->legend();
    legend->setVisible(Legend);
    if (Legend) {
        legend->detachFromChart();
        legend->setAlignment(Qt::AlignLeft);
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
    FCrosshair->setZValue(100);
    FCrosshair->hide();
    // Above the chart's ground, below its value axis.
    FLines->setZValue(1);
    setAccessibleName(Title);
    ApplyLook();
}

QFont TTrendChartView::SmallFont() const {
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    return small;
}

int TTrendChartView::Top() const {
    // Room above the plot for half of the top value label, which is centred on its line.
    return std::max(8, QFontMetrics(SmallFont()).height() / 2 + 2);
}

int TTrendChartView::ValueLabelsWidth() const {
    return QFontMetrics(SmallFont()).horizontalAdvance(QStringLiteral("−8888,8")) + 8;
}

QColor TTrendChartView::SeriesColour(int Series) const {
    return TColourContrast::On(FColours[static_cast<std::size_t>(Series)], palette().base().color(),
                               TColourContrast::GRAPHICS);
}

void TTrendChartView::ApplyLook() {
    const QPalette& colours = palette();
    const QColor text = colours.windowText().color();
    const QColor ground = colours.base().color();
    const QColor ink = colours.text().color();
    setBackgroundBrush(colours.window());
    FTitle->setFont(font());
    FTitle->setBrush(text);
    const QFont small = SmallFont();
    FValueAxis->setLabelsFont(small);
    FValueAxis->setLabelsBrush(text);
    FLines->SetColours(ground, TColourContrast::Between(ground, ink, 0.15),
                       TColourContrast::Between(ground, ink, 0.45));
    for (std::size_t series = 0; series < FSeries.size(); ++series) {
        const QColor colour = SeriesColour(static_cast<int>(series));
        FSeries[series]->setColor(colour);
        FLines->SetLineColour(static_cast<int>(series), colour);
    }
    QColor crosshair = ink;
    crosshair.setAlphaF(0.7f);
    FCrosshair->setPen(QPen(crosshair, 1, Qt::DashLine));
    const QFontMetrics titleMetrics(font());
    const QFontMetrics smallMetrics(small);
    if (FLegend) {
        QLegend* legend = FChart->legend();
        legend->setFont(small);
        for (QLineSeries* series : FSeries) {
            TintLegendLabel(series);
        }
        // The name above, a row of the legend for each series below it.
        setMinimumHeight(Top() + titleMetrics.height() + 2 +
                         static_cast<int>(FSeries.size()) * (smallMetrics.height() + 4) + Bottom);
    } else {
        setMinimumHeight(Top() + std::max(titleMetrics.height(), 3 * smallMetrics.height()) +
                         Bottom);
    }
    PlacePlotArea();
}

void TTrendChartView::changeEvent(QEvent* Event) {
    CatchAtQtBoundary([&] {
        QChartView::changeEvent(Event);
        if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::FontChange) {
            ApplyLook();
        }
    });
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

void TTrendChartView::SetGaps(std::vector<double> Gaps) {
    FLines->SetGaps(std::move(Gaps));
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
    }
    TintLegendLabel(series);
    FitValueAxis();
}

void TTrendChartView::TintLegendLabel(QLineSeries* Series) {
    QColor label = palette().windowText().color();
    label.setAlphaF(Series->isVisible() ? 1.0f : HiddenAlpha);
    for (QLegendMarker* marker : FChart->legend()->markers(Series)) {
        marker->setLabelBrush(label);
    }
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
    const int top = Top();
    const QRectF plot(FGutter, top, std::max(1, width() - FGutter - FRight),
                      std::max(1, height() - top - Bottom));
    FChart->setPlotArea(plot);
    // A chart lays out its axes again only when their range changes: the value labels would
    // stay where the plot area was before.
    const double low = FValueAxis->min();
    const double high = FValueAxis->max();
    FValueAxis->setRange(low, high + 1);
    FValueAxis->setRange(low, high);
    FLines->SetPlot(plot);
    FTitle->setPos(6, top - 2);
    if (FLegend) {
        const qreal below = FTitle->boundingRect().height() + 2;
        FChart->legend()->setGeometry(
            QRectF(0, top + below, FGutter - ValueLabelsWidth(), plot.height() - below));
    }
}
