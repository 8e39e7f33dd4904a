#include "TrendsView.h"

#include "FailureHandler.h"
#include "ItemCaptions.h"
#include "TimeTicks.h"
#include "TrendBandView.h"
#include "TrendChartView.h"
#include "TrendColumns.h"
#include "TrendStore.h"
#include "TrendTexts.h"
#include "Utf8Text.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QRubberBand>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int RightMargin = 16;
constexpr double TickGapPx = 90;
// One notch of the wheel zooms in (or out) by this much.
constexpr double WheelZoom = 0.8;

// Which series each chart draws.
struct TChartSpec {
    int FirstSeries;
    int SeriesCount;
};
constexpr std::array<TChartSpec, TTrendsView::CHART_COUNT> ChartSpecs = {{
    {TTrendSample::SUPPLY_VOLTAGE, 1},
    {TTrendSample::ZONE1_VOLTAGE, TStatusFields::ZONE_COUNT},
    {TTrendSample::GSM_LEVEL, 1},
    {TTrendSample::TEMPERATURE, 1},
}};

const QColor ZoneColors[TStatusFields::ZONE_COUNT] = {QColor(31, 119, 180),  QColor(255, 127, 14),
                                                      QColor(44, 160, 44),   QColor(214, 39, 40),
                                                      QColor(148, 103, 189), QColor(140, 86, 75)};

} // namespace

TTrendsView::TTrendsView(const TTrendStore& Store, QWidget* Parent)
    : QWidget(Parent), FStore(&Store), FTooltip(QLocale().decimalPoint().toStdString()),
      FBands(new TTrendBandView(this)), FTip(new QLabel(this)), FPlaceholder(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QColor dark(40, 40, 40);
    std::vector<TTrendChartView::TSeries> zones;
    for (int zone = 0; zone < TStatusFields::ZONE_COUNT; ++zone) {
        zones.push_back({Text(TrendTexts::ZoneName(zone)), ZoneColors[zone]});
    }
    FCharts[0] = new TTrendChartView(Text(ItemCaptions::SupplyVoltage), {{{}, dark}}, false, this);
    FCharts[1] = new TTrendChartView(Text(TrendTexts::ZoneVoltages), zones, true, this);
    FCharts[2] =
        new TTrendChartView(Text(TrendTexts::GsmLevel), {{{}, QColor(0, 110, 160)}}, false, this);
    FCharts[3] = new TTrendChartView(Text(ItemCaptions::Temperature), {{{}, QColor(190, 60, 0)}},
                                     false, this);
    const int stretch[CHART_COUNT] = {2, 4, 2, 2};
    for (int chart = 0; chart < CHART_COUNT; ++chart) {
        layout->addWidget(FCharts[static_cast<std::size_t>(chart)], stretch[chart]);
        FCharts[static_cast<std::size_t>(chart)]->viewport()->installEventFilter(this);
        FCharts[static_cast<std::size_t>(chart)]->viewport()->setMouseTracking(true);
    }
    layout->addWidget(FBands);
    FBands->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(Text(TrendTexts::WindowTitle));

    // Looks like a tool tip, stays out of the mouse's way; a screen reader reads it as the
    // crosshair's values.
    FTip->setAutoFillBackground(true);
    FTip->setBackgroundRole(QPalette::ToolTipBase);
    FTip->setForegroundRole(QPalette::ToolTipText);
    FTip->setFrameShape(QFrame::Box);
    FTip->setMargin(4);
    FTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    FTip->setAccessibleDescription(Text(TrendTexts::Crosshair));
    FTip->hide();

    FPlaceholder->setAlignment(Qt::AlignCenter);
    FPlaceholder->setWordWrap(true);
    FPlaceholder->setAutoFillBackground(true);
    FPlaceholder->setBackgroundRole(QPalette::Base);
    FPlaceholder->setForegroundRole(QPalette::Text);
    FPlaceholder->setFrameShape(QFrame::StyledPanel);
    FPlaceholder->setMargin(12);
    FPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    FPlaceholder->hide();
    LayOut();
    ShowWholeRange();
}

void TTrendsView::LayOut() {
    // The gutter takes the longest name in it; a chart's name has the value labels beside it.
    const QFontMetrics metrics(font());
    int names = FBands->LabelWidth();
    const std::string_view titles[] = {ItemCaptions::SupplyVoltage, TrendTexts::ZoneVoltages,
                                       TrendTexts::GsmLevel, ItemCaptions::Temperature};
    for (std::size_t chart = 0; chart < FCharts.size(); ++chart) {
        names = std::max(names, metrics.horizontalAdvance(Text(titles[chart])) +
                                    FCharts[chart]->ValueLabelsWidth());
    }
    FGutter = names + 18;
    for (TTrendChartView* chart : FCharts) {
        chart->SetMargins(FGutter, RightMargin);
    }
    FBands->SetMargins(FGutter, RightMargin);
    setMinimumWidth(FGutter + 200);
}

void TTrendsView::changeEvent(QEvent* Event) {
    CatchAtQtBoundary([&] {
        QWidget::changeEvent(Event);
        if (Event->type() == QEvent::FontChange) {
            LayOut();
            Redraw();
        }
    });
}

void TTrendsView::SetStore(const TTrendStore& Store) {
    CancelBand();
    HideCrosshair();
    FStore = &Store;
    ShowWholeRange();
}

void TTrendsView::SetPlaceholder(const QString& Text) {
    FPlaceholder->setText(Text);
    PlacePlaceholder();
}

QString TTrendsView::Placeholder() const {
    return FPlaceholder->isVisibleTo(this) ? FPlaceholder->text() : QString();
}

void TTrendsView::PlacePlaceholder() {
    const bool shown = FStore->Size() == 0 && !FPlaceholder->text().isEmpty();
    FPlaceholder->setVisible(shown);
    if (!shown) {
        return;
    }
    const int width = std::min(PlotWidth(), std::max(FPlaceholder->sizeHint().width(), 300));
    const int height = FPlaceholder->heightForWidth(width);
    FPlaceholder->setGeometry(FGutter + (PlotWidth() - width) / 2,
                              std::max(0, (FBands->y() - height) / 2), width, height);
    FPlaceholder->raise();
}

void TTrendsView::ZoomBy(double Factor) {
    FFollow = false;
    Zoom(Factor, FCrosshairX >= 0 ? TimeAt(FCrosshairX) : (FFromMs + FToMs) / 2);
}

void TTrendsView::PanByShare(double Share) {
    const double shift = (FToMs - FFromMs) * Share;
    SetRange(FFromMs + shift, FToMs + shift);
}

void TTrendsView::CancelBand() {
    if (FDrag != TDrag::Band) {
        return;
    }
    FRubberBand->hide();
    FDrag = TDrag::None;
}

TTrendsView::~TTrendsView() = default;

int TTrendsView::PlotWidth() const {
    return std::max(1, width() - FGutter - RightMargin);
}

double TTrendsView::TimeAt(int X) const {
    return FFromMs + (FToMs - FFromMs) * (X - FGutter) / PlotWidth();
}

int TTrendsView::XOf(double TimeMs) const {
    return FGutter +
           static_cast<int>(std::floor((TimeMs - FFromMs) / (FToMs - FFromMs) * PlotWidth()));
}

void TTrendsView::ShowWholeRange() {
    FFollow = true;
    if (FStore->Size() == 0) {
        ApplyRange(0, MIN_SPAN_MS);
        return;
    }
    // The last frame inside the span, and a span no narrower than a zoom goes.
    const auto first = static_cast<double>(FStore->TimeMs(0));
    const auto end = static_cast<double>(FStore->TimeMs(FStore->Size() - 1)) + 1;
    if (end - first >= MIN_SPAN_MS) {
        ApplyRange(first, end);
    } else {
        const double middle = (first + end) / 2;
        ApplyRange(middle - MIN_SPAN_MS / 2, middle + MIN_SPAN_MS / 2);
    }
}

void TTrendsView::SetRange(double FromMs, double ToMs) {
    FFollow = false;
    if (!(ToMs - FromMs >= MIN_SPAN_MS)) {
        const double middle = (FromMs + ToMs) / 2;
        FromMs = middle - MIN_SPAN_MS / 2;
        ToMs = middle + MIN_SPAN_MS / 2;
    }
    ApplyRange(FromMs, ToMs);
}

void TTrendsView::StoreGrew() {
    if (FFollow) {
        ShowWholeRange();
    } else {
        Redraw();
    }
}

void TTrendsView::ApplyRange(double FromMs, double ToMs) {
    FFromMs = FromMs;
    FToMs = ToMs;
    Redraw();
}

void TTrendsView::Redraw() {
    FOriginMs = FStore->Size() > 0 ? static_cast<double>(FStore->TimeMs(0)) : 0;
    const int width = PlotWidth();
    const TTrendColumns columns = TTrendColumns::Of(*FStore, FFromMs, FToMs, width);
    const TTimeTicks ticks = TTimeTicks::Choose(FFromMs, FToMs, width, TickGapPx);
    const auto seconds = [this](double TimeMs) { return (TimeMs - FOriginMs) / 1000; };
    std::vector<double> tickSeconds;
    for (const std::int64_t tick : ticks.Ticks()) {
        tickSeconds.push_back(seconds(static_cast<double>(tick)));
    }

    std::vector<double> gapSeconds;
    for (const double gap : columns.GapsMs) {
        gapSeconds.push_back(seconds(gap));
    }
    for (std::size_t chart = 0; chart < FCharts.size(); ++chart) {
        TTrendChartView& view = *FCharts[chart];
        view.SetTimeRange(seconds(FFromMs), seconds(FToMs), tickSeconds);
        view.SetGaps(gapSeconds);
        for (int i = 0; i < ChartSpecs[chart].SeriesCount; ++i) {
            const auto& points =
                columns.Series[static_cast<std::size_t>(ChartSpecs[chart].FirstSeries + i)];
            std::vector<QPointF> line;
            line.reserve(points.size());
            for (const TTrendColumns::TPoint& point : points) {
                line.emplace_back(seconds(point.TimeMs), point.Value);
            }
            view.SetPoints(i, std::move(line));
        }
        view.FitValueAxis();
    }

    std::vector<TTrendBandView::TLabel> labels;
    for (const std::int64_t tick : ticks.Ticks()) {
        labels.push_back({XOf(static_cast<double>(tick)), Text(ticks.Label(tick))});
    }
    FBands->SetTimeLabels(std::move(labels));
    FBands->SetBands(columns.Bands);
    PlacePlaceholder();
    // The crosshair stays where it is, telling what now lies under it.
    if (FCrosshairX >= 0) {
        ShowCrosshair(FCrosshairX, FPointer);
    }
}

std::optional<std::size_t> TTrendsView::FrameAt(double TimeMs) const {
    const std::size_t size = FStore->Size();
    if (size == 0 || TimeMs < static_cast<double>(FStore->TimeMs(0))) {
        return std::nullopt;
    }
    // Past the last frame by more than a pixel: off the recording.
    const double pixelMs = (FToMs - FFromMs) / PlotWidth();
    if (TimeMs > static_cast<double>(FStore->TimeMs(size - 1)) + pixelMs) {
        return std::nullopt;
    }
    const std::size_t frame = FStore->Times().FirstAtOrAfter(std::nextafter(TimeMs, HUGE_VAL)) - 1;
    // Within a gap, past its last frame by more than a pixel: nothing is known.
    if (frame + 1 < size && FStore->FollowsGap(frame + 1) &&
        TimeMs > static_cast<double>(FStore->TimeMs(frame)) + pixelMs) {
        return std::nullopt;
    }
    return frame;
}

QString TTrendsView::TooltipAt(int X) const {
    if (X < FGutter || X >= FGutter + PlotWidth()) {
        return {};
    }
    // The state at the end of the pixel: the last frame before the next pixel.
    const std::optional<std::size_t> frame = FrameAt(std::nextafter(TimeAt(X + 1), -HUGE_VAL));
    return frame ? Text(FTooltip.Text(*FStore, *frame)) : QString();
}

void TTrendsView::resizeEvent(QResizeEvent* Event) {
    CatchAtQtBoundary([&] {
        QWidget::resizeEvent(Event);
        Redraw();
    });
}

bool TTrendsView::eventFilter(QObject* Watched, QEvent* Event) {
    bool handled = false;
    CatchAtQtBoundary([&] {
        auto* target = qobject_cast<QWidget*>(Watched);
        handled = target != nullptr && HandleMouse(target, Event);
    });
    return handled;
}

bool TTrendsView::HandleMouse(QWidget* Target, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(Event);
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0) {
            FFollow = false;
            Zoom(std::pow(WheelZoom, notches), TimeAt(static_cast<int>(wheel->position().x())));
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        setFocus(Qt::MouseFocusReason);
        FDragX = static_cast<int>(mouse->position().x());
        const bool band =
            mouse->button() == Qt::RightButton ||
            (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ShiftModifier));
        if (band) {
            FDrag = TDrag::Band;
            if (FRubberBand == nullptr || FRubberBand->parentWidget() != Target) {
                delete FRubberBand;
                FRubberBand = new QRubberBand(QRubberBand::Rectangle, Target);
            }
            FRubberBand->setGeometry(FDragX, 0, 1, Target->height());
            FRubberBand->show();
        } else if (mouse->button() == Qt::LeftButton) {
            FDrag = TDrag::Pan;
            Target->setCursor(Qt::ClosedHandCursor);
        }
        HideCrosshair();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        const int x = static_cast<int>(mouse->position().x());
        if (FDrag == TDrag::Pan) {
            PanBy(x - FDragX);
            FDragX = x;
        } else if (FDrag == TDrag::Band) {
            FRubberBand->setGeometry(std::min(x, FDragX), 0, std::abs(x - FDragX) + 1,
                                     Target->height());
        } else {
            ShowCrosshair(x, Target->mapTo(this, mouse->position().toPoint()));
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        const int x = static_cast<int>(mouse->position().x());
        if (FDrag == TDrag::Band) {
            FRubberBand->hide();
            if (std::abs(x - FDragX) >= 3) {
                SetRange(TimeAt(std::min(x, FDragX)), TimeAt(std::max(x, FDragX) + 1));
            }
        }
        Target->unsetCursor();
        FDrag = TDrag::None;
        return true;
    }
    case QEvent::Leave:
        HideCrosshair();
        return false;
    default:
        return false;
    }
}

void TTrendsView::Zoom(double Factor, double AnchorMs) {
    double span = (FToMs - FFromMs) * Factor;
    span = std::max(span, MIN_SPAN_MS);
    const double share = (AnchorMs - FFromMs) / (FToMs - FFromMs);
    const double from = AnchorMs - share * span;
    SetRange(from, from + span);
}

void TTrendsView::PanBy(int Pixels) {
    if (Pixels == 0) {
        return;
    }
    const double shift = (FToMs - FFromMs) * Pixels / PlotWidth();
    SetRange(FFromMs - shift, FToMs - shift);
}

QString TTrendsView::ShownTooltip() const {
    return FTip->isVisible() ? FTip->text() : QString();
}

void TTrendsView::ShowCrosshair(int X, const QPoint& Pointer) {
    const QString text = TooltipAt(X);
    if (text.isEmpty()) {
        HideCrosshair();
        return;
    }
    FCrosshairX = X;
    FPointer = Pointer;
    for (TTrendChartView* chart : FCharts) {
        chart->SetCrosshair(X);
    }
    FBands->SetCrosshair(X);
    if (FTip->text() != text || !FTip->isVisible()) {
        FTip->setText(text);
        FTip->adjustSize();
        QAccessibleEvent changed(FTip, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // Below and right of the pointer; on its other side where the view would cut it off.
    constexpr int Offset = 16;
    int left = Pointer.x() + Offset;
    int top = Pointer.y() + Offset;
    if (left + FTip->width() > width()) {
        left = std::max(0, Pointer.x() - Offset - FTip->width());
    }
    if (top + FTip->height() > height()) {
        top = std::max(0, Pointer.y() - Offset - FTip->height());
    }
    FTip->move(left, top);
    FTip->raise();
    FTip->show();
}

void TTrendsView::HideCrosshair() {
    FCrosshairX = -1;
    for (TTrendChartView* chart : FCharts) {
        chart->SetCrosshair(-1);
    }
    FBands->SetCrosshair(-1);
    FTip->hide();
}
