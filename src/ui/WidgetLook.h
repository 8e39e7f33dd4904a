#pragma once

#include "GroupBox.h"

#include <QFont>
#include <QSize>

class QStyle;
class QWidget;

// What decides a widget's pixels besides what it shows itself (its text, its state): its
// size and pixel ratio, its palette and the colours the window's activation picks from it,
// its font, whether it is enabled, its direction, its style, and what lies beneath it. Two
// pictures of a widget in the same look and showing the same are the same pixels.
struct TWidgetLook {
    QSize Size;
    qreal Ratio = 1.0;
    qint64 Palette = 0;
    QFont Font;
    bool Enabled = true;
    bool Active = false;
    Qt::LayoutDirection Direction = Qt::LeftToRight;
    const QStyle* Style = nullptr;
    TGroupBox::TBackdropKey Backdrop;

    static TWidgetLook Of(const QWidget& Widget);

    bool operator==(const TWidgetLook&) const = default;
};
