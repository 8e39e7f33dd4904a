#pragma once

class QPainter;
class QStyle;
class QStyleOption;

// A widget that draws its own panel (an edit box's frame and background) where the style
// would: TPanelStyle hands the drawing of the panel to it, with the style it draws the rest
// of the widget with.
class TOwnPanel {
public:
    // Draws the panel as Style would for Option.
    virtual void DrawPanel(const QStyle& Style, const QStyleOption& Option,
                           QPainter& Painter) const = 0;

protected:
    TOwnPanel() = default;
    TOwnPanel(const TOwnPanel&) = default;
    TOwnPanel& operator=(const TOwnPanel&) = default;
    ~TOwnPanel() = default;
};
