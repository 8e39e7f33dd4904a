#include "PanelStyle.h"

#include "OwnPanel.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>

TPanelStyle* TPanelStyle::Instance() {
    // Made again for an application made again (tests make one after another).
    static QPointer<TPanelStyle> style;
    if (style == nullptr) {
        style = new TPanelStyle;
        // Given no base style, the proxy makes one of its own when first drawing, of the
        // style the application starts with, and keeps it: the value boxes and group boxes
        // draw all of themselves with that one, whatever style the application is given
        // later.
        style->setParent(qApp);
    }
    return style;
}

void TPanelStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption* Option,
                                QPainter* Painter, const QWidget* Widget) const {
    if (Element == PE_PanelLineEdit) {
        if (const auto* owner = dynamic_cast<const TOwnPanel*>(Widget)) {
            owner->DrawPanel(*baseStyle(), *Option, *Painter);
            return;
        }
    }
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
}
