#pragma once

#include "TrendTooltip.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <optional>

class QLabel;
class QRubberBand;
class TTrendBandView;
class TTrendChartView;
class TTrendStore;

// The stacked charts of a recording over one time axis (the supply voltage, the six zones'
// line voltages, the GSM level, the temperature) and the bands of the zones' and the
// troubles' states below them. Each redraw gives every chart the columns of the span shown
// (TTrendColumns), one per pixel of the plot, whatever the number of frames.
//
// The mouse: the wheel zooms about the pointer; dragging pans; dragging with the right
// button, or with Shift held, draws a band to zoom into (Escape cancels it); hovering shows a
// crosshair and the frame's texts beside it, which follow every change of the view. The
// keys (the window's actions): zooming about the crosshair or the middle, panning.
class TTrendsView : public QWidget {
public:
    static constexpr int CHART_COUNT = 4;
    // The narrowest span a zoom goes to.
    static constexpr double MIN_SPAN_MS = 1000;
    // A key's zoom, and a key's pan as a share of the span.
    static constexpr double KEY_ZOOM = 0.5;
    static constexpr double KEY_PAN = 0.1;

    explicit TTrendsView(const TTrendStore& Store, QWidget* Parent = nullptr);
    ~TTrendsView() override;

    // Shows another recording, all of it.
    void SetStore(const TTrendStore& Store);
    // The words shown over the empty charts while the recording has no frame; none when empty.
    void SetPlaceholder(const QString& Text);
    QString Placeholder() const;

    // The keys' steps: Zoom in (Factor below 1) or out about the crosshair, or the middle
    // when none is shown; pan by a share of the span (Share below 0: to earlier times).
    void ZoomBy(double Factor);
    void PanByShare(double Share);
    // A band being drawn goes without zooming.
    void CancelBand();

    // From the first frame to the last, and on as frames are added.
    void ShowWholeRange();
    // A span of its own; the view stays there as frames are added.
    void SetRange(double FromMs, double ToMs);
    double FromMs() const { return FFromMs; }
    double ToMs() const { return FToMs; }
    bool FollowsTheWholeRange() const { return FFollow; }
    // Frames were added to the store.
    void StoreGrew();

    // Where the plot lies across the widget, and the times at its pixels.
    int PlotLeft() const { return FGutter; }
    int PlotWidth() const;
    double TimeAt(int X) const;
    int XOf(double TimeMs) const;
    // The frame whose state holds at TimeMs: the last one at or before it, if the time lies
    // within the recording.
    std::optional<std::size_t> FrameAt(double TimeMs) const;
    // What the crosshair at X tells; empty off the recording.
    QString TooltipAt(int X) const;
    // The crosshair's texts on show beside the pointer; empty while hidden.
    QString ShownTooltip() const;

    const TTrendChartView& Chart(int Index) const {
        return *FCharts[static_cast<std::size_t>(Index)];
    }
    const TTrendBandView& Bands() const { return *FBands; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // The gutter, from the font.
    void LayOut();
    void Redraw();
    void PlacePlaceholder();
    bool HandleMouse(QWidget* Target, QEvent* Event);
    void Zoom(double Factor, double AnchorMs);
    void PanBy(int Pixels);
    void ShowCrosshair(int X, const QPoint& Pointer);
    void HideCrosshair();
    void ApplyRange(double FromMs, double ToMs);

    const TTrendStore* FStore;
    TTrendTooltip FTooltip;
    std::array<TTrendChartView*, CHART_COUNT> FCharts{};
    TTrendBandView* FBands;
    int FGutter = 200;
    double FFromMs = 0;
    double FToMs = MIN_SPAN_MS;
    double FOriginMs = 0; // the wall time (ms) at which the charts' axes count 0 seconds
    bool FFollow = true;

    // The mouse.
    enum class TDrag { None, Pan, Band };
    TDrag FDrag = TDrag::None;
    int FDragX = 0;
    QRubberBand* FRubberBand = nullptr;
    // The crosshair: where it stands (negative while hidden), and the pointer, in the view.
    int FCrosshairX = -1;
    QPoint FPointer;
    // The crosshair's texts: a label of the view's own rather than a tool tip, which is a
    // window of its own that the window system may place, delay or refuse.
    QLabel* FTip;
    QLabel* FPlaceholder;
};
