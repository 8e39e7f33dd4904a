#pragma once

#include "ItemLooks.h"
#include "LookPictures.h"
#include "StaleItem.h"
#include "WidgetLook.h"

#include <QLabel>
#include <QList>
#include <QString>

#include <utility>

// One line of text in a sunken border, centred, as a zone shows its line state,
// alarm, bypass and voltage. A text shown for the first time is painted on what lies beneath
// it (TGroupBox::PaintBackdrop), as the label paints itself; shown again, it is drawn once
// more into a picture kept of it, and copied from then on: a zone's items come back to few
// texts, and on every frame the style would lay out and draw the same text and border again.
// The same pixels come out.
//
// Some texts carry a mark (an alarm, a fault), which the text is shown with in the look
// TItemLooks gives it, as a label given that look's palette and font draws itself; so is a
// stale text.
class TStaticText : public QLabel, public TStaleItem {
public:
    explicit TStaticText(QWidget* Parent = nullptr);

    // The texts shown with a mark, each with its own; any other text is plain.
    void SetMarks(QList<std::pair<QString, TItemMark>> Marks);
    // The mark of the text shown now.
    TItemMark Mark() const;

    void SetStale(bool Stale) override;
    bool IsStale() const { return FStale; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    // What decides the label's pixels.
    struct TLook {
        QString Text;
        Qt::Alignment Alignment;
        int FrameStyle = 0;
        int LineWidth = 0;
        TItemMark Mark = TItemMark::Plain;
        bool Stale = false;
        TWidgetLook Widget;

        bool operator==(const TLook&) const = default;
    };

    // As QLabel draws a plain text without margin, indent or shortcut, aligned to no edge,
    // in the palette and font of Look.
    void Draw(QPainter& Painter, const TLook& Look) const;
    QImage DrawPicture(const TLook& Look) const;

    // A zone's voltage takes more texts than its other items; past this many the picture
    // shown longest ago goes.
    static constexpr qsizetype MAX_PICTURES = 16;
    static constexpr qsizetype MAX_SEEN = 16;

    TLookPictures<TLook> FPictures{MAX_PICTURES, MAX_SEEN};
    QList<std::pair<QString, TItemMark>> FMarks;
    bool FStale = false;
};
