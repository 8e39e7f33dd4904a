#include "ValueEdit.h"

#include "FailureHandler.h"
#include "GroupBox.h"
#include "ItemLooks.h"
#include "PanelStyle.h"
#include "Pictures.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TValueEdit::TValueEdit(QWidget* Parent) : QLineEdit(Parent) {
    setReadOnly(true);
    setStyle(TPanelStyle::Instance());
    // Every pixel of the box comes from its panel's picture and the text drawn on it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TValueEdit::SetStale(bool Stale) {
    if (FStale == Stale) {
        return;
    }
    FStale = Stale;
    // A palette set is a look no picture was drawn in yet: the box's pictures are made anew
    // after each change between stale and fresh, which comes seldom (the alarm and trouble
    // marks, which come and go with the frames, are drawn by their widgets instead).
    if (Stale) {
        FFreshPalette = palette();
        setPalette(TItemLooks::Of(*this, TItemMark::Plain, true).Palette);
    } else {
        setPalette(FFreshPalette);
    }
}

void TValueEdit::DrawPanel(const QStyle& Style, const QStyleOption& Option,
                           QPainter& Painter) const {
    const TPanelLook look{static_cast<int>(Option.state), Option.rect, TWidgetLook::Of(*this)};
    const QImage* panel = FPanels.Find(look);
    if (panel == nullptr) {
        QImage picture = TGroupBox::Backdrop(this);
        QPainter painter(&picture);
        painter.setRenderHints(Painter.renderHints());
        Style.drawPrimitive(QStyle::PE_PanelLineEdit, &Option, &painter, this);
        painter.end();
        panel = &FPanels.Keep(look, OpaquePicture(picture));
    }
    Painter.drawImage(QPointF(0, 0), *panel);
}

std::optional<TValueEdit::TLook> TValueEdit::PlainLook() const {
    if (hasFocus() || hasSelectedText() || !isReadOnly() || !isEnabled() || underMouse()) {
        return std::nullopt;
    }
    return TLook{text(), cursorPosition(), alignment(), TWidgetLook::Of(*this)};
}

void TValueEdit::paintEvent(QPaintEvent* Event) {
    if (FMakingPicture) {
        QLineEdit::paintEvent(Event);
        return;
    }
    CatchAtQtBoundary([this, Event] {
        const std::optional<TLook> look = PlainLook();
        if (look) {
            if (const QImage* picture = FPictures.Find(*look)) {
                PaintFromPicture(*this, Event->region(), *picture);
                return;
            }
            // Drawn as any box this time. A text shown once before is likely to come back
            // again (a clock's never does): its picture is made once the painting is over.
            if (FPictures.ShownBefore(*look)) {
                QMetaObject::invokeMethod(
                    this, [this, kept = *look] { CatchAtQtBoundary([&] { KeepPicture(kept); }); },
                    Qt::QueuedConnection);
            }
        }
        QLineEdit::paintEvent(Event);
    });
}

void TValueEdit::KeepPicture(const TLook& Look) {
    if (PlainLook() != Look || FPictures.Find(Look) != nullptr) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    FMakingPicture = true;
    render(&picture, QPoint(), QRegion(), RenderFlags());
    FMakingPicture = false;
    FPictures.Keep(Look, OpaquePicture(picture));
}
