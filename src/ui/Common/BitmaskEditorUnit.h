#pragma once

#include "ItemLooks.h"
#include "StaleItem.h"

#include <QFrame>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <functional>

class QCheckBox;

// A column of check boxes, one per named bit of a 16-bit value.
//
// The caller names the bits once and then pushes values in. A box that has been disabled
// on its own always reads unchecked; disabling the whole frame leaves the boxes showing
// their bits but deaf to clicks. Every change of a box, clicked or set by SetValue, raises
// OnChange once.
//
// A box whose bit is set may be shown with a mark (SetCheckedMark: a trouble present is a
// fault); the boxes are stale together.
class TBitmaskEditorFrame : public QFrame, public TStaleItem {
    Q_OBJECT

public:
    static constexpr int DESIGN_WIDTH = 401;
    static constexpr int DESIGN_HEIGHT = 138;
    static constexpr int MAX_BITS = 16;
    // Distance between the tops of two neighbouring boxes.
    static constexpr int ROW_PITCH = 19;

    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TBitmaskEditorFrame(QWidget* Parent = nullptr);

    // Position i names bit i; an empty name gets no box and no room. At most MAX_BITS
    // names, otherwise EAssertionFailed is thrown and nothing changes.
    void SetNames(const QStringList& Names);
    void SetValue(quint16 Value);
    // The mark of every box whose bit is set, now and after the bits are named again.
    void SetCheckedMark(TItemMark Mark);
    void SetStale(bool Stale) override;

    void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
    const TNotifyEvent& OnChange() const { return FOnChange; }

    // Slot i holds the box of bit i, or nullptr where the name was empty.
    const QList<QCheckBox*>& CheckBoxes() const { return FCheckBoxes; }

    // Shared by every box: runs on each change of the box's state.
    void cbBitClick(QObject* Sender);

    // Never shown: the boxes SetNames creates copy their place and look from it.
    QCheckBox* cbBit;

protected:
    void DoChange();

private:
    QCheckBox* CreateBox(const QString& Name, int Top);
    void FitColumnIntoFrame(int LastTop);

    TNotifyEvent FOnChange;
    TItemMark FCheckedMark = TItemMark::Plain;
    bool FStale = false;
    QList<QCheckBox*> FCheckBoxes;
    QList<std::int32_t> FBitIndexes;
};
