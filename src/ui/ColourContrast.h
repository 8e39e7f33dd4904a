#pragma once

#include <QColor>

// Colours kept apart from the ground they are drawn on whatever the palette, by the WCAG's
// contrast ratio: a colour too close to the ground in brightness is made darker on a light
// ground and lighter on a dark one, its hue kept, until the two stand far enough apart. The
// WCAG asks 3 to 1 of the parts of a graph and of large text, 4.5 to 1 of ordinary text.
class TColourContrast {
public:
    static constexpr double GRAPHICS = 3.0;
    static constexpr double TEXT = 4.5;

    // Colour as it is, or as near to it as keeps MinRatio against Ground.
    static QColor On(const QColor& Colour, const QColor& Ground, double MinRatio);
    // The WCAG contrast ratio of two colours, 1 (the same brightness) to 21.
    static double Ratio(const QColor& A, const QColor& B);
    // A between Ground and Ink: Share 0 is the ground, 1 the ink (a grid, a border).
    static QColor Between(const QColor& Ground, const QColor& Ink, double Share);
};
