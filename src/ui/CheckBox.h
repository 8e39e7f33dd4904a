#pragma once

#include "LookPictures.h"
#include "WidgetLook.h"

#include <QCheckBox>
#include <QString>

class QStyleOptionButton;

// A check box that keeps a picture of itself for each state it comes back to, drawn as
// QCheckBox draws itself on what lies beneath it (TGroupBox::Backdrop), and copies it: a
// column of trouble bits turns over on every frame from the panel, and the style's drawing
// of a box (gradients, curves, its caption's text) would be repeated each time. A state
// shown for the first time is painted as QCheckBox paints itself, on what lies beneath it
// (TGroupBox::PaintBackdrop). The same pixels come out.
class TCheckBox : public QCheckBox {
public:
    explicit TCheckBox(const QString& Text, QWidget* Parent = nullptr);

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    // What decides the box's pixels: its caption, its style option's state (checked, the
    // mouse over it, the focus) and its widget's look.
    struct TLook {
        QString Text;
        int State = 0;
        TWidgetLook Widget;

        bool operator==(const TLook&) const = default;
    };

    QImage DrawPicture(const QStyleOptionButton& Option) const;

    // A box takes two states in turn; a state it only passes through (the window not
    // active yet, the mouse over it) soon goes.
    static constexpr qsizetype MAX_PICTURES = 3;
    static constexpr qsizetype MAX_SEEN = 4;

    TLookPictures<TLook> FPictures{MAX_PICTURES, MAX_SEEN};
};
