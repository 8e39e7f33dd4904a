#include "TrendBandView.h"

#include "ColourContrast.h"
#include "FailureHandler.h"
#include "ItemCaptions.h"
#include "PanelTables.h"
#include "TrendBands.h"
#include "TrendTexts.h"
#include "Utf8Text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int ZoneCount = TStatusFields::ZONE_COUNT;

const QColor ShortColor(128, 0, 128);
const QColor OpenColor(230, 130, 0);
const QColor AlarmColor(210, 0, 0);
const QColor BypassColor(120, 120, 120);
const QColor TroubleColor(200, 150, 0);

} // namespace

int TTrendBandView::TRows::ZoneTop(int Index) const {
    return Legend + Index * Zone;
}

int TTrendBandView::TRows::TroubleTop(int Bit) const {
    return Legend + ZoneCount * Zone + 4 + Bit * Trouble;
}

int TTrendBandView::TRows::AxisTop() const {
    return TroubleTop(TROUBLE_COUNT) + 2;
}

TTrendBandView::TRows TTrendBandView::Rows() const {
    const int text = QFontMetrics(font()).height();
    TRows rows{};
    rows.Legend = text + 4;
    // A zone's four lanes together hold its name.
    rows.Lane = std::max(4, (text + 1) / 4);
    rows.Zone = 4 * rows.Lane + 3;
    rows.Trouble = std::max(13, text + 1);
    rows.Axis = text + 6;
    return rows;
}

TTrendBandView::TTrendBandView(QWidget* Parent) : QWidget(Parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAccessibleName(Text(TrendTexts::Bands));
    QStringList rows;
    for (int zone = 0; zone < ZoneCount; ++zone) {
        rows.append(QString::fromStdString(TrendTexts::ZoneName(zone)));
    }
    for (const std::string_view name : TroubleNames) {
        rows.append(Text(name));
    }
    setAccessibleDescription(rows.join(QStringLiteral(", ")));
}

void TTrendBandView::changeEvent(QEvent* Event) {
    CatchAtQtBoundary([&] {
        QWidget::changeEvent(Event);
        if (Event->type() == QEvent::FontChange) {
            updateGeometry();
        }
        update();
    });
}

QColor TTrendBandView::BandColour(TBand Band) const {
    static const QColor colours[] = {ShortColor, OpenColor, AlarmColor, BypassColor, TroubleColor};
    return TColourContrast::On(colours[static_cast<int>(Band)], palette().base().color(),
                               TColourContrast::GRAPHICS);
}

QRect TTrendBandView::ZoneRow(int Zone) const {
    const TRows rows = Rows();
    return {0, rows.ZoneTop(Zone), width(), rows.Zone};
}

QRect TTrendBandView::TroubleRow(int Bit) const {
    const TRows rows = Rows();
    return {0, rows.TroubleTop(Bit), width(), rows.Trouble};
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

int TTrendBandView::LaneTop(int Zone, int Lane) const {
    const TRows rows = Rows();
    return rows.ZoneTop(Zone) + 1 + Lane * rows.Lane;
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
    const TRows rows = Rows();
    return {400, rows.AxisTop() + rows.Axis};
}

void TTrendBandView::paintEvent(QPaintEvent*) {
    CatchAtQtBoundary([this] { Paint(); });
}

void TTrendBandView::Paint() {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.window());
    const TRows rows = Rows();
    const int plotRight = width() - FRight;
    const QRect plot(FGutter, rows.Legend, std::max(0, plotRight - FGutter),
                     rows.AxisTop() - rows.Legend);
    painter.fillRect(plot, colours.base());
    const QColor text = colours.windowText().color();
    const QColor ground = colours.base().color();
    const QColor ink = colours.text().color();
    const QColor shade = colours.alternateBase().color();

    // Which colour is which, in the decoder's words.
    const QFontMetrics metrics(font());
    const int swatch = std::max(10, metrics.ascent() - 2);
    int x = FGutter;
    const std::pair<TBand, QString> legend[] = {
        {TBand::Short, Text(LineStateNames[static_cast<int>(TStatusFields::TLineState::Short)])},
        {TBand::Open, Text(LineStateNames[static_cast<int>(TStatusFields::TLineState::Open)])},
        {TBand::Alarm, Text(ZoneAlarmText)},
        {TBand::Bypass, Text(ZoneBypassText)},
        {TBand::Trouble, Text(ItemCaptions::Troubles)},
    };
    for (const auto& [band, name] : legend) {
        painter.fillRect(QRect(x, (rows.Legend - swatch) / 2, swatch, swatch), BandColour(band));
        painter.setPen(text);
        const int advance = metrics.horizontalAdvance(name);
        painter.drawText(QRect(x + swatch + 4, 0, advance + 4, rows.Legend),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += swatch + 4 + advance + 16;
    }

    const QColor shorted = BandColour(TBand::Short);
    const QColor open = BandColour(TBand::Open);
    const QColor alarm = BandColour(TBand::Alarm);
    const QColor bypass = BandColour(TBand::Bypass);
    const QColor trouble = BandColour(TBand::Trouble);
    for (int zone = 0; zone < ZoneCount; ++zone) {
        const int top = rows.ZoneTop(zone);
        if (zone % 2 == 1) {
            painter.fillRect(QRect(plot.left(), top, plot.width(), rows.Zone), shade);
        }
        painter.setPen(text);
        painter.drawText(QRect(6, top, FGutter - 12, rows.Zone), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(TrendTexts::ZoneName(zone)));
        PaintLane(painter, TTrendBands::Short(zone), LaneTop(zone, 0), rows.Lane, shorted);
        PaintLane(painter, TTrendBands::Open(zone), LaneTop(zone, 1), rows.Lane, open);
        PaintLane(painter, TTrendBands::Alarm(zone), LaneTop(zone, 2), rows.Lane, alarm);
        PaintLane(painter, TTrendBands::Bypass(zone), LaneTop(zone, 3), rows.Lane, bypass);
    }
    for (int bit = 0; bit < TROUBLE_COUNT; ++bit) {
        const int top = rows.TroubleTop(bit);
        if (bit % 2 == 1) {
            painter.fillRect(QRect(plot.left(), top, plot.width(), rows.Trouble), shade);
        }
        painter.setPen(text);
        painter.drawText(QRect(6, top, FGutter - 12, rows.Trouble),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         Text(TroubleNames[static_cast<std::size_t>(bit)]));
        PaintLane(painter, TTrendBands::Trouble(bit), top + 2, rows.Trouble - 4, trouble);
    }

    painter.setPen(TColourContrast::Between(ground, ink, 0.15));
    for (const TLabel& label : FLabels) {
        painter.drawLine(label.X, plot.top(), label.X, plot.bottom());
    }
    painter.setPen(TColourContrast::Between(ground, ink, 0.45));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    painter.setPen(text);
    for (const TLabel& label : FLabels) {
        const int half = metrics.horizontalAdvance(label.Text) / 2 + 2;
        painter.drawLine(label.X, plot.bottom(), label.X, plot.bottom() + 3);
        painter.drawText(QRect(label.X - half, rows.AxisTop() + 2, 2 * half, rows.Axis - 2),
                         Qt::AlignHCenter | Qt::AlignTop, label.Text);
    }
    if (FCrosshair >= 0) {
        QColor crosshair = ink;
        crosshair.setAlphaF(0.7f);
        painter.setPen(QPen(crosshair, 1, Qt::DashLine));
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
