#include "ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace {

// The relative luminance of the sRGB colour, as WCAG 2 defines it.
double Luminance(const QColor& Colour) {
    const auto linear = [](float Channel) {
        const double c = Channel;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Colour.redF()) + 0.7152 * linear(Colour.greenF()) +
           0.0722 * linear(Colour.blueF());
}

} // namespace

double TColourContrast::Ratio(const QColor& A, const QColor& B) {
    const double a = Luminance(A);
    const double b = Luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor TColourContrast::Between(const QColor& Ground, const QColor& Ink, double Share) {
    const auto mix = [Share](float From, float To) {
        return static_cast<float>(From + (To - From) * Share);
    };
    return QColor::fromRgbF(mix(Ground.redF(), Ink.redF()), mix(Ground.greenF(), Ink.greenF()),
                            mix(Ground.blueF(), Ink.blueF()));
}

QColor TColourContrast::On(const QColor& Colour, const QColor& Ground, double MinRatio) {
    if (Ratio(Colour, Ground) >= MinRatio) {
        return Colour;
    }
    // Towards black on a light ground, towards white on a dark one: whichever end stands
    // further from the ground.
    const QColor end =
        Ratio(Qt::black, Ground) >= Ratio(Qt::white, Ground) ? QColor(Qt::black) : Qt::white;
    for (int step = 1; step <= 20; ++step) {
        const QColor nearer = Between(Colour, end, step / 20.0);
        if (Ratio(nearer, Ground) >= MinRatio) {
            return nearer;
        }
    }
    return end;
}
