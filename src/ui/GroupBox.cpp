#include "GroupBox.h"

#include "FailureHandler.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

TGroupBox::TGroupBox(const QString& Title, QWidget* Parent) : QGroupBox(Title, Parent) {
    // Every pixel of the box comes from the picture, the window's background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGroupBox::paintEvent(QPaintEvent* Event) {
    CatchAtQtBoundary([this, Event] {
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = size() * ratio;
        if (FPicture.size() != pixels || FPictureTitle != title()) {
            DrawPicture(pixels, ratio);
        }
        // Piece by piece: one copy of the whole picture through a clip would be
        // handed out in slices to a thread pool, waking it on every frame.
        QPainter painter(this);
        for (const QRect& piece : Event->region()) {
            painter.drawImage(piece, FPicture,
                              QRectF(piece.topLeft() * ratio, piece.size() * ratio));
        }
    });
}

void TGroupBox::DrawPicture(QSize Pixels, qreal Ratio) {
    FPicture = QImage(Pixels, QImage::Format_ARGB32_Premultiplied);
    FPicture.setDevicePixelRatio(Ratio);
    // What the window paints beneath a box that is not opaque.
    const QWidget* window = parentWidget() != nullptr ? parentWidget() : this;
    FPicture.fill(window->palette().color(window->backgroundRole()));
    // As QGroupBox draws itself, with what a painter on the box starts with. The
    // style's frame picture, scaled to the box, is sampled smoothly on the window's
    // backing store; a painter on a picture must be told to, or the inner shadow
    // of the right and bottom edges comes out a shade off.
    QPainter painter(&FPicture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setBackground(palette().brush(backgroundRole()));
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    FPictureTitle = title();
}

void TGroupBox::changeEvent(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
        FPicture = QImage();
        break;
    default:
        break;
    }
    QGroupBox::changeEvent(Event);
}
