#pragma once

#include <QPixmap>
#include <QProxyStyle>

class QStyleOption;

// The application's style, except that value boxes (TValueEdit) draw their own panel
// from the picture they keep of it, and that Fusion's group-box frame is drawn from a
// picture read once.
class TPanelStyle : public QProxyStyle {
public:
    // The one instance, for every value box and group box; it lives as long as the
    // application.
    static TPanelStyle* Instance();

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget = nullptr) const override;

private:
    TPanelStyle() = default;

    // Fusion draws a group box's frame from a picture in its resources, which it opens for
    // every box it draws: Qt then asks for the file's time (in local time), and to find a
    // reader for it loads every image format plugin installed (some 400 KB that stay
    // resident). This draws the same picture where Fusion does, read once by the PNG
    // reader built into Qt.
    void DrawGroupBoxFrame(const QStyleOption& Option, QPainter& Painter,
                           const QWidget* Widget) const;

    mutable QPixmap FGroupBoxFrame;
};
