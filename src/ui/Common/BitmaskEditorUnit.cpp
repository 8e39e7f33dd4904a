#include "BitmaskEditorUnit.h"

#include "CheckBox.h"

#include "AssertionFailed.h"
#include "FailureHandler.h"

#include <QCheckBox>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {
constexpr int BOX_HEIGHT = 17;
} // namespace

TBitmaskEditorFrame::TBitmaskEditorFrame(QWidget* Parent) : QFrame(Parent) {
    setObjectName(QStringLiteral("BitmaskEditorFrame"));
    setFrameShape(QFrame::NoFrame);
    resize(DESIGN_WIDTH, DESIGN_HEIGHT);

    cbBit = new QCheckBox(QStringLiteral("Поставлена"), this);
    cbBit->setObjectName(QStringLiteral("cbBit"));
    cbBit->setGeometry(0, 0, DESIGN_WIDTH, BOX_HEIGHT);
    cbBit->setVisible(false);
    connect(cbBit, &QCheckBox::toggled, this,
            [this] { CatchAtQtBoundary([this] { cbBitClick(cbBit); }); });
}

void TBitmaskEditorFrame::SetNames(const QStringList& Names) {
    if (Names.size() > MAX_BITS) {
        throw EAssertionFailed(__FILE__, __LINE__);
    }

    // Naming again replaces the column instead of stacking a second one under the first. The
    // old boxes are retired, silent and hidden, and deleted by the event loop: this may run
    // inside one of their own signals (a change handler that names the bits again).
    for (QCheckBox* box : std::as_const(FCheckBoxes)) {
        if (box != nullptr) {
            box->disconnect(this);
            box->hide();
            box->deleteLater();
        }
    }
    FCheckBoxes = QList<QCheckBox*>(Names.size(), nullptr);
    FBitIndexes = QList<std::int32_t>(Names.size(), 0);

    int top = cbBit->y();
    for (qsizetype i = 0; i < Names.size(); ++i) {
        if (Names[i].isEmpty()) {
            continue;
        }
        FBitIndexes[i] = static_cast<std::int32_t>(i);
        FCheckBoxes[i] = CreateBox(Names[i], top);
        top += ROW_PITCH;
    }
    FitColumnIntoFrame(top - ROW_PITCH);
}

void TBitmaskEditorFrame::FitColumnIntoFrame(int LastTop) {
    // The style centres each indicator in its box, so a last box running past the frame's
    // edge has its indicator cut there (the window's ten boxes of 17 pixels in 185). The
    // column keeps one height for every box, no more than the last row has room for, as long
    // as an indicator still fits in that.
    const int room = height() - LastTop;
    for (QCheckBox* box : FCheckBoxes) {
        if (box != nullptr && box->height() > room &&
            room >= box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box)) {
            box->resize(box->width(), room);
        }
    }
}

QCheckBox* TBitmaskEditorFrame::CreateBox(const QString& Name, int Top) {
    auto* box = new TCheckBox(Name, cbBit->parentWidget());
    box->SetCheckedMark(FCheckedMark);
    box->SetStale(FStale);
    // The style's natural height, never taller than the template.
    box->setGeometry(cbBit->x(), Top, cbBit->width(),
                     std::min(cbBit->height(), box->sizeHint().height()));
    // Which side of the box its caption sits on.
    box->setLayoutDirection(cbBit->layoutDirection());
    // toggled, not clicked: a change made by SetValue must notify just as a click does.
    connect(box, &QCheckBox::toggled, this,
            [this, box] { CatchAtQtBoundary([this, box] { cbBitClick(box); }); });
    box->show();
    return box;
}

void TBitmaskEditorFrame::SetValue(quint16 Value) {
    // The column as it stands now: a change handler may name the bits again meanwhile.
    const QList<QCheckBox*> boxes = FCheckBoxes;
    const QList<std::int32_t> bits = FBitIndexes;
    const qsizetype last = std::min<qsizetype>(MAX_BITS - 1, boxes.size() - 1);
    for (qsizetype i = last; i >= 0; --i) {
        QCheckBox* box = boxes[i];
        if (box == nullptr) {
            continue;
        }
        // The box's own setting only: a frame disabled as a whole still shows its bits.
        const bool enabled = !box->testAttribute(Qt::WA_ForceDisabled);
        box->setChecked(enabled && ((Value >> bits[i]) & 1u) != 0);
    }
}

void TBitmaskEditorFrame::SetCheckedMark(TItemMark Mark) {
    FCheckedMark = Mark;
    for (QCheckBox* box : std::as_const(FCheckBoxes)) {
        if (box != nullptr) {
            static_cast<TCheckBox*>(box)->SetCheckedMark(Mark);
        }
    }
}

void TBitmaskEditorFrame::SetStale(bool Stale) {
    FStale = Stale;
    for (QCheckBox* box : std::as_const(FCheckBoxes)) {
        if (box != nullptr) {
            static_cast<TCheckBox*>(box)->SetStale(Stale);
        }
    }
}

void TBitmaskEditorFrame::cbBitClick(QObject* /*Sender*/) {
    DoChange();
}

void TBitmaskEditorFrame::DoChange() {
    if (FOnChange) {
        FOnChange(this);
    }
}
