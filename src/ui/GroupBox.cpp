#include "GroupBox.h"

#include "FailureHandler.h"
#include "PanelStyle.h"
#include "Pictures.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <typeinfo>
#include <utility>

TGroupBox::TGroupBox(const QString& Title, QWidget* Parent) : QGroupBox(Title, Parent) {
    setStyle(TPanelStyle::Instance());
    // The box paints the window's background beneath itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const TGroupBox* TGroupBox::Above(const QWidget* Child) {
    for (const QWidget* above = Child->parentWidget(); above != nullptr;
         above = above->parentWidget()) {
        // Asked on every paint of a box inside one, for each widget between: the exact
        // type (the class is final) is told at once, where a cast searches the classes
        // of every widget it fails on.
        if (typeid(*above) == typeid(TGroupBox)) {
            return static_cast<const TGroupBox*>(above);
        }
    }
    return nullptr;
}

TGroupBox::TLook TGroupBox::Look() const {
    return {size(),  title(),  palette().cacheKey(), font(),      isEnabled(), layoutDirection(),
            style(), isFlat(), isCheckable(),        isChecked(), alignment()};
}

TGroupBox::TBackdropKey TGroupBox::BackdropKey(const QWidget* Child) {
    const TGroupBox* box = Above(Child);
    if (box == nullptr) {
        const QWidget* window = Child->parentWidget() != nullptr ? Child->parentWidget() : Child;
        return {Child->parentWidget(),
                Child->rect(),
                {},
                window->palette().color(window->backgroundRole()).rgba()};
    }
    return {box, QRect(Child->mapTo(box, QPoint(0, 0)), Child->size()), box->Look(), 0};
}

QImage TGroupBox::Backdrop(const QWidget* Child) {
    const qreal ratio = Child->devicePixelRatioF();
    const TGroupBox* box = Above(Child);
    if (box == nullptr) {
        // With room for shades of alpha, to draw on as the child's own painting is drawn.
        QImage under(Child->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        under.setDevicePixelRatio(ratio);
        const QWidget* window = Child->parentWidget() != nullptr ? Child->parentWidget() : Child;
        under.fill(window->palette().color(window->backgroundRole()));
        return under;
    }
    const QImage& picture = const_cast<TGroupBox*>(box)->Picture();
    const QRect place(Child->mapTo(box, QPoint(0, 0)) * ratio, Child->size() * ratio);
    QImage under = picture.copy(place).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    under.setDevicePixelRatio(ratio);
    return under;
}

void TGroupBox::PaintBackdrop(QWidget& Child, const QRegion& Region) {
    const TGroupBox* box = Above(&Child);
    if (box == nullptr) {
        const QWidget* window = Child.parentWidget() != nullptr ? Child.parentWidget() : &Child;
        QPainter painter(&Child);
        for (const QRect& piece : Region) {
            painter.fillRect(piece, window->palette().color(window->backgroundRole()));
        }
        return;
    }
    PaintFromPicture(Child, Region, const_cast<TGroupBox*>(box)->Picture(),
                     Child.mapTo(box, QPoint(0, 0)));
}

QColor TGroupBox::WindowBackground() const {
    const QWidget* window = parentWidget() != nullptr ? parentWidget() : this;
    return window->palette().color(window->backgroundRole());
}

const QImage& TGroupBox::Picture() {
    TPictureLook look{Look(), devicePixelRatioF(), isActiveWindow(), WindowBackground().rgba()};
    if (!FPicture.isNull() && look == FPictureLook) {
        return FPicture;
    }
    const qreal ratio = devicePixelRatioF();
    QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(WindowBackground());
    // What a painter on the box starts with. The style's frame picture, scaled to the
    // box, is sampled smoothly on the window's backing store; a painter on a picture
    // must be told to, or the inner shadow of the right and bottom edges comes out a
    // shade off.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setBackground(palette().brush(backgroundRole()));
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    painter.end();
    // Opaque, so that pieces of it are copied onto the window as they are.
    FPicture = std::move(picture).convertToFormat(QImage::Format_RGB32);
    FPictureLook = std::move(look);
    return FPicture;
}

// From the box's picture, which the boxes inside it are drawn on: the box is drawn once,
// not once for the window and again for them.
void TGroupBox::paintEvent(QPaintEvent* Event) {
    CatchAtQtBoundary([this, Event] { PaintFromPicture(*this, Event->region(), Picture()); });
}

void TGroupBox::hideEvent(QHideEvent* Event) {
    // Not kept for a window that is not shown: it is drawn again when the window is.
    CatchAtQtBoundary([this] { FPicture = QImage(); });
    QGroupBox::hideEvent(Event);
}
