#pragma once

#include "LookPictures.h"
#include "WidgetLook.h"

#include <QLabel>
#include <QString>

// One line of text in a sunken border, centred, as a zone shows its line state,
// alarm, bypass and voltage. A text shown for the first time is painted as the label
// paints itself, on what lies beneath it (TGroupBox::PaintBackdrop); shown again, it is
// drawn once more into a picture kept of it, and copied from then on: a zone's items come
// back to few texts, and on every frame the style would lay out and draw the same text
// and border again. The same pixels come out.
class TStaticText : public QLabel {
public:
    explicit TStaticText(QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    // What decides the label's pixels.
    struct TLook {
        QString Text;
        Qt::Alignment Alignment;
        int FrameStyle = 0;
        int LineWidth = 0;
        TWidgetLook Widget;

        bool operator==(const TLook&) const = default;
    };

    QImage DrawPicture() const;

    // A zone's voltage takes more texts than its other items; past this many the picture
    // shown longest ago goes.
    static constexpr qsizetype MAX_PICTURES = 16;
    static constexpr qsizetype MAX_SEEN = 16;

    TLookPictures<TLook> FPictures{MAX_PICTURES, MAX_SEEN};
};
