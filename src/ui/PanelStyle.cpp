#include "PanelStyle.h"

#include "ValueEdit.h"

#include <QApplication>
#include <QPointer>

TPanelStyle* TPanelStyle::Instance() {
    // Made again for an application made again (tests make one after another).
    static QPointer<TPanelStyle> style;
    if (style == nullptr) {
        style = new TPanelStyle;
        // Without a base style of its own, the proxy follows the application's.
        style->setParent(qApp);
    }
    return style;
}

void TPanelStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption* Option,
                                QPainter* Painter, const QWidget* Widget) const {
    if (Element == PE_PanelLineEdit) {
        if (const auto* edit = dynamic_cast<const TValueEdit*>(Widget)) {
            edit->DrawPanel(*Option, *Painter);
            return;
        }
    }
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
}
