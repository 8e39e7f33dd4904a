#pragma once

#include "GroupBox.h"

#include <QImage>
#include <QLineEdit>
#include <QMap>

class QPainter;
class QStyleOption;

// A read-only edit box for a value, selectable and copyable as any. Its panel (frame
// and background) is drawn by the style once for each look it takes, on what lies
// beneath the box (TGroupBox::Backdrop), and copied from then on: every frame from the
// panel rewrites the values, and the style's drawing of a panel (curves, shades of the
// palette) would be repeated for each. The picture holds what lies beneath, so nothing
// beneath is repainted; the same pixels come out.
class TValueEdit : public QLineEdit {
public:
    explicit TValueEdit(QWidget* Parent = nullptr);

    // Draws the panel as the style would for Option (TPanelStyle calls it).
    void DrawPanel(const QStyleOption& Option, QPainter& Painter) const;

protected:
    void changeEvent(QEvent* Event) override;

private:
    // One picture for each look of the panel seen: the style option's state.
    mutable QMap<int, QImage> FPanels;
    mutable TGroupBox::TBackdropKey FPanelsBackdrop;
};
