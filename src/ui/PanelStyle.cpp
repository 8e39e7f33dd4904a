#include "PanelStyle.h"

#include "ValueEdit.h"

#include <QApplication>

TPanelStyle* TPanelStyle::Instance() {
    static TPanelStyle* const style = [] {
        auto* created = new TPanelStyle;
        // Without a base style of its own, the proxy follows the application's.
        created->setParent(qApp);
        return created;
    }();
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
