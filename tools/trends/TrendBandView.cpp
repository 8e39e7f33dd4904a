#include "TrendBandView.h"

#include "FailureHandler.h"
#include "ItemCaptions.h"
#include "PanelTables.h"
#include "TrendBands.h"
#include "TrendTexts.h"
#include "Utf8Text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int LegendHeight = 18;
constexpr int LaneHeight = 4;
constexpr int ZoneHeight = 4 * LaneHeight + 3;
constexpr int TroubleHeight = 13;
constexpr int AxisHeight = 20;
constexpr int ZoneCount = TStatusFields::ZONE_COUNT;

const QColor ShortColor(128, 0, 128);
const QColor OpenColor(230, 130, 0);
const QColor AlarmColor(210, 0, 0);
const QColor BypassColor(120, 120, 120);
const QColor TroubleColor(200, 150, 0);
const QColor RowShade(244, 244, 244);
const QColor GridColor(225, 225, 225);

int ZoneTop(int Zone) {
    return LegendHeight + Zone * ZoneHeight;
}

int TroubleTop(int Bit) {
    return LegendHeight + ZoneCount * ZoneHeight + 4 + Bit * TroubleHeight;
}

int AxisTop() {
    return TroubleTop(TROUBLE_COUNT) + 2;
}

} // namespace

TTrendBandView::TTrendBandView(QWidget* Parent) : QWidget(Parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TTrendBandView::SetMargins(int Gutter, int Right) {
    FGutter = Gutter;
    FRight = Right;
    update();
}

void TTrendBandView::SetBands(std::vector<std::uint64_t> Bands) {
    FBands = std::move(Bands);
    update();
}

void TTrendBandView::SetTimeLabels(std::vector<TLabel> Labels) {
    FLabels = std::move(Labels);
    update();
}

void TTrendBandView::SetCrosshair(int X) {
    FCrosshair = X;
    update();
}

int TTrendBandView::LaneTop(int Zone, int Lane) {
    return ZoneTop(Zone) + 1 + Lane * LaneHeight;
}

int TTrendBandView::LabelWidth() const {
    const QFontMetrics metrics(font());
    int widest = metrics.horizontalAdvance(TrendTexts::ZoneName(0).c_str());
    for (const std::string_view name : TroubleNames) {
        widest = std::max(widest, metrics.horizontalAdvance(Text(name)));
    }
    return widest;
}

QSize TTrendBandView::sizeHint() const {
    return {400, AxisTop() + AxisHeight};
}

void TTrendBandView::paintEvent(QPaintEvent*) {
    CatchAtQtBoundary([this] { Paint(); });
}

void TTrendBandView::Paint() {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int plotRight = width() - FRight;
    const QRect plot(FGutter, LegendHeight, std::max(0, plotRight - FGutter),
                     AxisTop() - LegendHeight);
    painter.fillRect(plot, Qt::white);
    const QColor text = palette().windowText().color();

    // Which colour is which, in the decoder's words.
    const QFontMetrics metrics(font());
    int x = FGutter;
    const std::pair<QColor, QString> legend[] = {
        {ShortColor, Text(LineStateNames[static_cast<int>(TStatusFields::TLineState::Short)])},
        {OpenColor, Text(LineStateNames[static_cast<int>(TStatusFields::TLineState::Open)])},
        {AlarmColor, Text(ZoneAlarmText)},
        {BypassColor, Text(ZoneBypassText)},
        {TroubleColor, Text(ItemCaptions::Troubles)},
    };
    for (const auto& [color, name] : legend) {
        painter.fillRect(QRect(x, 4, 10, 10), color);
        painter.setPen(text);
        painter.drawText(QRect(x + 14, 0, metrics.horizontalAdvance(name) + 4, LegendHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += 14 + metrics.horizontalAdvance(name) + 16;
    }

    for (int zone = 0; zone < ZoneCount; ++zone) {
        const int top = ZoneTop(zone);
        if (zone % 2 == 1) {
            painter.fillRect(QRect(plot.left(), top, plot.width(), ZoneHeight), RowShade);
        }
        painter.setPen(text);
        painter.drawText(QRect(6, top, FGutter - 12, ZoneHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(TrendTexts::ZoneName(zone)));
        PaintLane(painter, TTrendBands::Short(zone), LaneTop(zone, 0), LaneHeight, ShortColor);
        PaintLane(painter, TTrendBands::Open(zone), LaneTop(zone, 1), LaneHeight, OpenColor);
        PaintLane(painter, TTrendBands::Alarm(zone), LaneTop(zone, 2), LaneHeight, AlarmColor);
        PaintLane(painter, TTrendBands::Bypass(zone), LaneTop(zone, 3), LaneHeight, BypassColor);
    }
    for (int bit = 0; bit < TROUBLE_COUNT; ++bit) {
        const int top = TroubleTop(bit);
        if (bit % 2 == 1) {
            painter.fillRect(QRect(plot.left(), top, plot.width(), TroubleHeight), RowShade);
        }
        painter.setPen(text);
        painter.drawText(QRect(6, top, FGutter - 12, TroubleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         Text(TroubleNames[static_cast<std::size_t>(bit)]));
        PaintLane(painter, TTrendBands::Trouble(bit), top + 2, TroubleHeight - 4, TroubleColor);
    }

    painter.setPen(GridColor);
    for (const TLabel& label : FLabels) {
        painter.drawLine(label.X, plot.top(), label.X, plot.bottom());
    }
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    painter.setPen(text);
    for (const TLabel& label : FLabels) {
        const int half = metrics.horizontalAdvance(label.Text) / 2 + 2;
        painter.drawLine(label.X, plot.bottom(), label.X, plot.bottom() + 3);
        painter.drawText(QRect(label.X - half, AxisTop() + 2, 2 * half, AxisHeight - 2),
                         Qt::AlignHCenter | Qt::AlignTop, label.Text);
    }
    if (FCrosshair >= 0) {
        painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
        painter.drawLine(FCrosshair, plot.top(), FCrosshair, plot.bottom());
    }
}

void TTrendBandView::PaintLane(QPainter& Painter, int Bit, int Top, int Height,
                               const QColor& Color) {
    const std::uint64_t mask = std::uint64_t{1} << Bit;
    const int columns = static_cast<int>(FBands.size());
    for (int column = 0; column < columns;) {
        if (!(FBands[static_cast<std::size_t>(column)] & mask)) {
            ++column;
            continue;
        }
        const int start = column;
        while (column < columns && (FBands[static_cast<std::size_t>(column)] & mask)) {
            ++column;
        }
        Painter.fillRect(QRect(FGutter + start, Top, column - start, Height), Color);
    }
}
