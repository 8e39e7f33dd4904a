#pragma once

#include "ItemLooks.h"
#include "LookPictures.h"
#include "StaleItem.h"
#include "WidgetLook.h"

#include <QCheckBox>
#include <QString>

class QStyleOptionButton;

// A check box that keeps a picture of itself for each state it comes back to, drawn as
// QCheckBox draws itself on what lies beneath it (TGroupBox::Backdrop), and copies it: a
// column of trouble bits turns over on every frame from the panel, and the style's drawing
// of a box (gradients, curves, its caption's text) would be repeated each time. A state
// shown for the first time is painted on what lies beneath it (TGroupBox::PaintBackdrop),
// as QCheckBox paints itself. The same pixels come out.
//
// A box that is checked may carry a mark (a trouble present is a fault), which it is shown
// with in the look TItemLooks gives it, as a check box given that look's palette and font
// draws itself; so is a stale box.
class TCheckBox : public QCheckBox, public TStaleItem {
public:
    explicit TCheckBox(const QString& Text, QWidget* Parent = nullptr);

    // The mark the box shows while it is checked; unchecked, it is plain.
    void SetCheckedMark(TItemMark Mark);
    TItemMark Mark() const { return isChecked() ? FCheckedMark : TItemMark::Plain; }

    void SetStale(bool Stale) override;
    bool IsStale() const { return FStale; }

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    // What decides the box's pixels: its caption, its style option's state (checked, the
    // mouse over it, the focus), its mark, whether it is stale, and its widget's look.
    struct TLook {
        QString Text;
        int State = 0;
        TItemMark Mark = TItemMark::Plain;
        bool Stale = false;
        TWidgetLook Widget;

        bool operator==(const TLook&) const = default;
    };

    // As QCheckBox draws itself, with what a painter on the box starts with, in the palette
    // and font of Look.
    void Draw(QPainter& Painter, QStyleOptionButton Option, const TLook& Look) const;
    QImage DrawPicture(const QStyleOptionButton& Option, const TLook& Look) const;

    // A box takes two states in turn; a state it only passes through (the window not
    // active yet, the mouse over it) soon goes.
    static constexpr qsizetype MAX_PICTURES = 3;
    static constexpr qsizetype MAX_SEEN = 4;

    TLookPictures<TLook> FPictures{MAX_PICTURES, MAX_SEEN};
    TItemMark FCheckedMark = TItemMark::Plain;
    bool FStale = false;
};
