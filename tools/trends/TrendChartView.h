#pragma once

#include <QChartView>
#include <QColor>
#include <QPointF>
#include <QString>

#include <limits>
#include <vector>

class QChart;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;
class TTrendLinesItem;

// One chart of the stack: a few lines over the shared time axis. It only draws what it is
// given; the trends view works out the points and handles the mouse. The plot area is placed
// by the view, so that every chart and the bands below them line up to the pixel: Gutter
// pixels on the left for the chart's name and its value labels. Its texts, ground and grid
// take their colours from the palette and their sizes from the font; its lines keep their
// colours where they stand out from the ground (TColourContrast).
class TTrendChartView : public QChartView {
public:
    struct TSeries {
        QString Name;
        QColor Color;
    };

    // Legend: show the series' names beside the chart, each click showing or hiding one.
    TTrendChartView(const QString& Title, const std::vector<TSeries>& Series, bool Legend,
                    QWidget* Parent = nullptr);

    void SetMargins(int Gutter, int Right);
    // The gutter's room for the value labels, right of the chart's name and legend.
    int ValueLabelsWidth() const;
    // The time axis, in seconds from the view's origin: the span shown and its grid's ticks.
    void SetTimeRange(double From, double To, std::vector<double> Ticks);
    // Replaces a series' points (seconds, value).
    void SetPoints(int Series, std::vector<QPointF> Points);
    // The times (seconds) of the frames that follow gaps, across which no line is drawn.
    void SetGaps(std::vector<double> Gaps);
    // Fits the value axis to the points of the visible series within the time range; with
    // none there, to the points on either side of it, between which the lines cross the plot.
    void FitValueAxis();
    // A vertical line at X pixels from the left; none when X is negative.
    void SetCrosshair(int X);

    bool SeriesVisible(int Series) const;
    void SetSeriesVisible(int Series, bool Visible);
    const std::vector<QPointF>& Points(int Series) const;
    const QValueAxis& ValueAxis() const { return *FValueAxis; }
    // A series' colour as drawn on the ground of the palette in use.
    QColor SeriesColour(int Series) const;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void PlacePlotArea();
    // The colours and sizes taken from the palette and the font.
    void ApplyLook();
    // The name of Series in the legend in the text's colour, dimmed while the line is hidden.
    void TintLegendLabel(QLineSeries* Series);
    QFont SmallFont() const;
    int Top() const;

    QChart* FChart;
    QValueAxis* FTimeAxis;
    QValueAxis* FValueAxis;
    // Empty: they name the lines in the legend, which shows and hides them.
    std::vector<QLineSeries*> FSeries;
    std::vector<QColor> FColours; // as asked for, before the ground is taken into account
    TTrendLinesItem* FLines;
    QGraphicsSimpleTextItem* FTitle;
    QGraphicsLineItem* FCrosshair;
    bool FLegend;
    int FGutter = 200;
    int FRight = 16;
    double FFrom = 0;
    double FTo = 1;
    // The value range last asked of the axis, before it was widened to nice numbers; none yet.
    double FAskedLow = std::numeric_limits<double>::quiet_NaN();
    double FAskedHigh = std::numeric_limits<double>::quiet_NaN();
};
