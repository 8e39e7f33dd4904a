#include "ValueEdit.h"

#include "PanelStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyleOption>

TValueEdit::TValueEdit(QWidget* Parent) : QLineEdit(Parent) {
    setReadOnly(true);
    setStyle(TPanelStyle::Instance());
    // Every pixel of the box comes from its panel's picture and the text drawn on it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TValueEdit::DrawPanel(const QStyleOption& Option, QPainter& Painter) const {
    const TGroupBox::TBackdropKey backdrop = TGroupBox::BackdropKey(this);
    if (!(FPanelsBackdrop == backdrop) || Option.rect != rect()) {
        FPanels.clear();
        FPanelsBackdrop = backdrop;
    }
    const int state = static_cast<int>(Option.state);
    auto panel = FPanels.find(state);
    if (panel == FPanels.end()) {
        QImage picture = TGroupBox::Backdrop(this);
        QPainter painter(&picture);
        painter.setRenderHints(Painter.renderHints());
        QApplication::style()->drawPrimitive(QStyle::PE_PanelLineEdit, &Option, &painter, this);
        painter.end();
        panel = FPanels.insert(state, picture);
    }
    Painter.drawImage(QPointF(0, 0), *panel);
}

void TValueEdit::changeEvent(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
        FPanels.clear();
        break;
    default:
        break;
    }
    QLineEdit::changeEvent(Event);
}
