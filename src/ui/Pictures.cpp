#include "Pictures.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <utility>

bool ChangesLook(const QEvent& Event) {
    switch (Event.type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ActivationChange:
        return true;
    default:
        return false;
    }
}

QImage OpaquePicture(QImage Picture) {
    return std::move(Picture).convertToFormat(QImage::Format_RGB32);
}

void PaintFromPicture(QWidget& Widget, const QRegion& Region, const QImage& Picture) {
    const qreal ratio = Widget.devicePixelRatioF();
    QPainter painter(&Widget);
    for (const QRect& piece : Region) {
        painter.drawImage(piece, Picture, QRectF(piece.topLeft() * ratio, piece.size() * ratio));
    }
}
