#pragma once

#include <QProxyStyle>

class QStyleOption;

// The application's style, except that a widget that draws its own panel (TOwnPanel: the
// value boxes, from the pictures they keep of it) is handed the drawing of it.
class TPanelStyle : public QProxyStyle {
public:
    // The one instance, for every value box and group box; it lives as long as the
    // application.
    static TPanelStyle* Instance();

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget = nullptr) const override;

private:
    TPanelStyle() = default;
};
