#include "ZoneFrame.h"

#include "FailureHandler.h"
#include "StaticText.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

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

    lblName = CreateText("lblName", 0, NAME_HEIGHT, false);
    lblName->setText(QStringLiteral("1"));
    stState = CreateText("stState", 24, STATIC_TEXT_HEIGHT, true);
    stAlarm = CreateText("stAlarm", 48, STATIC_TEXT_HEIGHT, true);
    stMasked = CreateText("stMasked", 72, STATIC_TEXT_HEIGHT, true);
    stVoltage = CreateText("stVoltage", 96, STATIC_TEXT_HEIGHT, true);
}

QLabel* TframeZone::CreateText(const char* Name, int Top, int Height, bool SunkenBorder) {
    QLabel* text = SunkenBorder ? new TStaticText(this) : new QLabel(this);
    text->setObjectName(QLatin1String(Name));
    Place(text, QRect(0, Top, TEXT_WIDTH, Height));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(false);
    AnchorToRight(text);
    return text;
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
