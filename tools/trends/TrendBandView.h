#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

// The states under the charts, on the same time axis, as coloured bands: a strip per zone
// (its line shorted or open, its alarm, its bypass) and a row per trouble, each labelled in
// the gutter; the time labels at the bottom. One column of bands per pixel of the plot.
// The rows take their heights from the font, the texts and grounds their colours from the
// palette; the bands keep their colours where they stand out from the ground.
class TTrendBandView : public QWidget {
public:
    explicit TTrendBandView(QWidget* Parent = nullptr);

    void SetMargins(int Gutter, int Right);
    // Bands: per pixel column of the plot, the band bits of TTrendBands.
    void SetBands(std::vector<std::uint64_t> Bands);
    // The time labels: each at X pixels from the left.
    struct TLabel {
        int X;
        QString Text;
    };
    void SetTimeLabels(std::vector<TLabel> Labels);
    // A vertical line at X pixels from the left; none when X is negative.
    void SetCrosshair(int X);

    const std::vector<std::uint64_t>& Columns() const { return FBands; }
    // Where the lanes lie: a zone's four (shorted, open, alarm, bypass), as rows of pixels.
    int LaneTop(int Zone, int Lane) const;
    // Where the rows lie, as rows of pixels: a zone's strip, a trouble's row, with its label.
    QRect ZoneRow(int Zone) const;
    QRect TroubleRow(int Bit) const;
    // The colours the bands are drawn in on the palette's ground: the line shorted, open,
    // the alarm, the bypass, a trouble.
    enum class TBand { Short, Open, Alarm, Bypass, Trouble };
    QColor BandColour(TBand Band) const;

    // The widest label in the gutter, for the view to size the gutter by.
    int LabelWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // The heights of the rows, from the font.
    struct TRows {
        int Legend;
        int Lane;
        int Zone;
        int Trouble;
        int Axis;
        int ZoneTop(int Index) const;
        int TroubleTop(int Bit) const;
        int AxisTop() const;
    };
    TRows Rows() const;
    void Paint();
    // Paints the columns of Bands where Bit is set as one lane.
    void PaintLane(class QPainter& Painter, int Bit, int Top, int Height, const QColor& Color);

    std::vector<std::uint64_t> FBands;
    std::vector<TLabel> FLabels;
    int FGutter = 200;
    int FRight = 16;
    int FCrosshair = -1;
};
