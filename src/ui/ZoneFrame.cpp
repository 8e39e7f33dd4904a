#include "ZoneFrame.h"

#include "FailureHandler.h"
#include "PanelTables.h"
#include "StaticText.h"
#include "StatusFields.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cstddef>

namespace {
constexpr int TEXT_WIDTH = 105;
constexpr int NAME_HEIGHT = 13;
constexpr int STATIC_TEXT_HEIGHT = 19;
} // namespace

TframeZone::TframeZone(QWidget* Parent) : QFrame(Parent) {
    // The window renames each copy to this name followed by its zone number.
    setObjectName(QStringLiteral("frameZone"));
    setFrameShape(QFrame::NoFrame);
    resize(DESIGN_WIDTH, DESIGN_HEIGHT);

    lblName = Arrange(new QLabel(this), "lblName", 0, NAME_HEIGHT);
    lblName->setText(QStringLiteral("1"));
    using TLine = TStatusFields::TLineState;
    const auto lineState = [](TLine State) {
        return QString::fromUtf8(LineStateNames[static_cast<std::size_t>(State)]);
    };
    stState = CreateCell(
        "stState", 24,
        {{lineState(TLine::Short), TItemMark::Fault}, {lineState(TLine::Open), TItemMark::Fault}});
    stAlarm = CreateCell("stAlarm", 48, {{QString::fromUtf8(ZoneAlarmText), TItemMark::Alarm}});
    stMasked =
        CreateCell("stMasked", 72, {{QString::fromUtf8(ZoneBypassText), TItemMark::Warning}});
    stVoltage = CreateCell("stVoltage", 96, {});
}

QLabel* TframeZone::CreateCell(const char* Name, int Top,
                               QList<std::pair<QString, TItemMark>> Marks) {
    auto* cell = new TStaticText(this);
    cell->SetMarks(std::move(Marks));
    FCells.append(cell);
    return Arrange(cell, Name, Top, STATIC_TEXT_HEIGHT);
}

QLabel* TframeZone::Arrange(QLabel* Text, const char* Name, int Top, int Height) {
    Text->setObjectName(QLatin1String(Name));
    Place(Text, QRect(0, Top, TEXT_WIDTH, Height));
    Text->setAlignment(Qt::AlignCenter);
    Text->setWordWrap(false);
    AnchorToRight(Text);
    return Text;
}

void TframeZone::SetStale(bool Stale) {
    for (TStaticText* cell : std::as_const(FCells)) {
        cell->SetStale(Stale);
    }
}

// A child of a fixed size: a label whose text changes asks its parent to lay it out
// again unless it cannot change size (a posted event for each zone's texts, on every
// frame), and the frame places its children itself.
void TframeZone::Place(QWidget* Child, const QRect& Geometry) {
    Child->setFixedSize(Geometry.size());
    Child->move(Geometry.topLeft());
}

// Must be called while the frame still has the size the child was placed for.
void TframeZone::AnchorToRight(QWidget* Child) {
    const QRect place = Child->geometry();
    FRightAnchors.append({Child, width() - (place.x() + place.width())});
}

// A hidden frame gets this event when it is first shown, so a frame resized before the
// window appears is laid out correctly too.
void TframeZone::resizeEvent(QResizeEvent* Event) {
    QFrame::resizeEvent(Event);
    CatchAtQtBoundary([this] {
        for (const TRightAnchor& anchor : FRightAnchors) {
            QRect place = anchor.Child->geometry();
            place.setWidth(std::max(0, width() - place.x() - anchor.RightMargin));
            Place(anchor.Child, place);
        }
    });
}
