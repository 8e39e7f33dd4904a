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

const TGroupBox* TGroupBox::Above(const QWidget* Child) {
    for (const QWidget* above = Child->parentWidget(); above != nullptr;
         above = above->parentWidget()) {
        if (const auto* box = dynamic_cast<const TGroupBox*>(above)) {
            return box;
        }
    }
    return nullptr;
}

TGroupBox::TBackdropKey TGroupBox::BackdropKey(const QWidget* Child) {
    const TGroupBox* box = Above(Child);
    if (box == nullptr) {
        const QWidget* window = Child->parentWidget() != nullptr ? Child->parentWidget() : Child;
        return {window, window->palette().color(window->backgroundRole()).rgba64(), Child->rect()};
    }
    // Drawing it first, so that its version is the one Backdrop would use.
    const_cast<TGroupBox*>(box)->Picture();
    return {box, box->FPictureVersion, QRect(Child->mapTo(box, QPoint(0, 0)), Child->size())};
}

QImage TGroupBox::Backdrop(const QWidget* Child) {
    const TGroupBox* box = Above(Child);
    const qreal ratio = Child->devicePixelRatioF();
    if (box == nullptr) {
        const QWidget* window = Child->parentWidget() != nullptr ? Child->parentWidget() : Child;
        QImage plain(Child->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        plain.setDevicePixelRatio(ratio);
        plain.fill(window->palette().color(window->backgroundRole()));
        return plain;
    }
    const QImage& picture = const_cast<TGroupBox*>(box)->Picture();
    const QRect place(Child->mapTo(box, QPoint(0, 0)), Child->size());
    QImage under = picture.copy(QRect(place.topLeft() * ratio, place.size() * ratio));
    under.setDevicePixelRatio(ratio);
    return under;
}

const QImage& TGroupBox::Picture() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (FPicture.size() != pixels || FPictureTitle != title()) {
        DrawPicture(pixels, ratio);
    }
    return FPicture;
}

void TGroupBox::paintEvent(QPaintEvent* Event) {
    CatchAtQtBoundary([this, Event] {
        const qreal ratio = devicePixelRatioF();
        Picture();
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
    ++FPictureVersion;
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
