#include "CheckBox.h"

#include "FailureHandler.h"
#include "GroupBox.h"
#include "Pictures.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

TCheckBox::TCheckBox(const QString& Text, QWidget* Parent) : QCheckBox(Text, Parent) {
    // Every pixel of the box is painted by it, what lies beneath included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCheckBox::SetCheckedMark(TItemMark Mark) {
    if (FCheckedMark != Mark) {
        FCheckedMark = Mark;
        update();
    }
}

void TCheckBox::SetStale(bool Stale) {
    if (FStale != Stale) {
        FStale = Stale;
        update();
    }
}

bool TCheckBox::event(QEvent* Event) {
    const bool handled = QCheckBox::event(Event);
    // The style's polish (Fusion's) declares a check box see-through: Qt would then repaint
    // what lies beneath it (the bitmask frame, the group box) on every change of state.
    if (Event->type() == QEvent::Polish) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    return handled;
}

void TCheckBox::paintEvent(QPaintEvent* Event) {
    CatchAtQtBoundary([this, Event] {
        QStyleOptionButton option;
        initStyleOption(&option);
        const TLook look{text(), static_cast<int>(option.state), Mark(), FStale,
                         TWidgetLook::Of(*this)};
        if (const QImage* picture = FPictures.Find(look)) {
            PaintFromPicture(*this, Event->region(), *picture);
            return;
        }
        if (FPictures.ShownBefore(look)) {
            PaintFromPicture(*this, Event->region(),
                             FPictures.Keep(look, DrawPicture(option, look)));
            return;
        }
        TGroupBox::PaintBackdrop(*this, Event->region());
        QPainter painter(this);
        Draw(painter, option, look);
    });
}

void TCheckBox::Draw(QPainter& Painter, QStyleOptionButton Option, const TLook& Look) const {
    const TItemLooks::TLook shown = TItemLooks::Of(*this, Look.Mark, Look.Stale);
    Option.palette = shown.Palette;
    Option.fontMetrics = QFontMetrics(shown.Font);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter.setFont(shown.Font);
    Painter.setPen(shown.Palette.color(foregroundRole()));
    Painter.setBackground(shown.Palette.brush(backgroundRole()));
    style()->drawControl(QStyle::CE_CheckBox, &Option, &Painter, this);
}

QImage TCheckBox::DrawPicture(const QStyleOptionButton& Option, const TLook& Look) const {
    // Only the part of the box its parent shows (a column narrower than its boxes cuts
    // them): nothing else is ever painted.
    const QRect shown =
        parentWidget() != nullptr ? rect() & QRect(-pos(), parentWidget()->size()) : rect();
    const qreal ratio = devicePixelRatioF();
    QImage picture = TGroupBox::Backdrop(this);
    if (!shown.isEmpty() && shown.topLeft() == QPoint(0, 0) && shown.size() != size()) {
        picture = picture.copy(QRect(QPoint(0, 0), shown.size() * ratio));
        picture.setDevicePixelRatio(ratio);
    }
    QPainter painter(&picture);
    Draw(painter, Option, Look);
    painter.end();
    return OpaquePicture(picture);
}
