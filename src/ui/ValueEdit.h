#pragma once

#include "LookPictures.h"
#include "OwnPanel.h"
#include "StaleItem.h"
#include "WidgetLook.h"

#include <QLineEdit>
#include <QPalette>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;
class QStyle;
class QStyleOption;

// A read-only edit box for a value, selectable and copyable as any. Its panel (frame
// and background) is drawn by the style once for each look it takes, on what lies
// beneath the box (TGroupBox::Backdrop), and copied from then on: every frame from the
// panel rewrites the values, and the style's drawing of a panel (curves, shades of the
// palette) would be repeated for each. The picture holds what lies beneath, so nothing
// beneath is repainted; the same pixels come out.
//
// A box that shows a text it has shown before, with no focus and nothing selected in it,
// is copied whole from a picture of itself (the values of a panel come and go among a
// few): the text is not measured and drawn again either. The picture is made the second
// time a text is shown, so that a text shown once only costs nothing more.
//
// A stale box is shown in the palette TItemLooks gives a stale item, as any edit box given
// it; the palette the box had is given back when it is fresh again.
class TValueEdit : public QLineEdit, public TOwnPanel, public TStaleItem {
public:
    explicit TValueEdit(QWidget* Parent = nullptr);

    void SetStale(bool Stale) override;
    bool IsStale() const { return FStale; }

    // From the picture of the panel in Option's state, drawn by Style the first time.
    void DrawPanel(const QStyle& Style, const QStyleOption& Option,
                   QPainter& Painter) const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    // What decides the whole box's pixels.
    struct TLook {
        QString Text;
        int Cursor = 0;
        Qt::Alignment Alignment;
        TWidgetLook Widget;

        bool operator==(const TLook&) const = default;
    };
    // What decides the panel's pixels: the style option's state and rectangle.
    struct TPanelLook {
        int State = 0;
        QRect Rect;
        TWidgetLook Widget;

        bool operator==(const TPanelLook&) const = default;
    };
    // The box's look now, if it is one a picture may stand for: nothing but the text.
    std::optional<TLook> PlainLook() const;
    // Makes the picture of Look, if the box still has it.
    void KeepPicture(const TLook& Look);

    // A box's pictures of itself, at most this many: a value takes a few texts in turn.
    static constexpr qsizetype MAX_PICTURES = 4;
    // Looks shown lately without a picture, at most this many.
    static constexpr qsizetype MAX_SEEN = 8;
    // The panel's looks: a box takes two in turn (focused or not); a state it only passes
    // through (the window not active yet) soon goes.
    static constexpr qsizetype MAX_PANELS = 3;

    TLookPictures<TLook> FPictures{MAX_PICTURES, MAX_SEEN};
    bool FMakingPicture = false;
    mutable TLookPictures<TPanelLook> FPanels{MAX_PANELS, 0};
    bool FStale = false;
    QPalette FFreshPalette;
};
