#pragma once

#include <QProxyStyle>

// The application's style, except that value boxes (TValueEdit) draw their own panel
// from the picture they keep of it.
class TPanelStyle : public QProxyStyle {
public:
    // The one instance, for every value box; it lives as long as the application.
    static TPanelStyle* Instance();

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget = nullptr) const override;

private:
    TPanelStyle() = default;
};
