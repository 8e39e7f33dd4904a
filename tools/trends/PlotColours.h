#pragma once

#include <QColor>

// The colours of what the charts draw (lines, bands), kept apart from the ground they are
// drawn on whatever the palette: a colour too close to the ground in brightness is made
// darker on a light ground and lighter on a dark one, its hue kept, until the two stand at
// least MIN_CONTRAST apart by the WCAG's contrast ratio (3 to 1 is what it asks of the parts
// of a graph).
class TPlotColours {
public:
    static constexpr double MIN_CONTRAST = 3.0;

    // Colour as it is, or as near to it as keeps MIN_CONTRAST against Ground.
    static QColor On(const QColor& Colour, const QColor& Ground);
    // The WCAG contrast ratio of two colours, 1 (the same brightness) to 21.
    static double Contrast(const QColor& A, const QColor& B);
    // A between Ground and Ink: Share 0 is the ground, 1 the ink (a grid, a border).
    static QColor Between(const QColor& Ground, const QColor& Ink, double Share);
};
