#include "Pictures.h"

#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The pictures some widget keeps, by a hash of their pixels.
QMultiHash<std::size_t, QImage>& KeptPictures() {
    static QMultiHash<std::size_t, QImage> kept;
    return kept;
}

// Picture, or an equal one a widget keeps already: the six zones show the same few texts
// on the same background, value boxes of one size the same panel.
QImage SharedPicture(const QImage& Picture) {
    QMultiHash<std::size_t, QImage>& kept = KeptPictures();
    // What no widget keeps any more, only this book does: looked for once the book has
    // grown by half since, so that a picture kept costs no search of the whole book.
    static qsizetype swept = 0;
    if (kept.size() >= std::max<qsizetype>(64, swept + swept / 2)) {
        kept.removeIf([](const auto& Entry) { return Entry.value().isDetached(); });
        swept = kept.size();
    }
    const std::size_t key =
        qHashBits(Picture.constBits(), static_cast<std::size_t>(Picture.sizeInBytes()));
    for (auto same = kept.constFind(key); same != kept.cend() && same.key() == key; ++same) {
        if (*same == Picture && same->devicePixelRatio() == Picture.devicePixelRatio()) {
            return *same;
        }
    }
    kept.insert(key, Picture);
    return Picture;
}

} // namespace

QImage OpaquePicture(const QImage& Picture) {
    // Into an image of its own: one that was painted on keeps the painter's engine (a few
    // kilobytes, for every picture kept) as long as it lives.
    return SharedPicture(Picture.format() == QImage::Format_RGB32
                             ? Picture.copy()
                             : Picture.convertToFormat(QImage::Format_RGB32));
}

namespace {

// Where a widget paints during its paint event. QWidget tells that only to the widget
// itself (it is protected); a pointer to the member, formed through this derived class,
// may be called on any widget.
class TPaintRedirection : public QWidget {
public:
    // The device the widget's painting goes to, and the widget's origin there (negated).
    static QPaintDevice* Device(const QWidget& Widget, QPoint& Offset) {
        return (Widget.*&TPaintRedirection::redirected)(&Offset);
    }
    // Whether a painter of someone else's (a render() with its own transformation, say)
    // paints the widget.
    static bool HasSharedPainter(const QWidget& Widget) {
        return (Widget.*&TPaintRedirection::sharedPainter)() != nullptr;
    }
};

// The window's backing store, if the widget paints right into it as an image that an
// opaque picture is copied into byte for byte (no scaling, no conversion): what a
// painter would do too, without setting one up for every widget on every frame.
QImage* StoreImage(const QWidget& Widget, const QImage& Picture, QPoint& Offset) {
    QPaintDevice* device = TPaintRedirection::Device(Widget, Offset);
    if (device == nullptr || device->devType() != QInternal::Image ||
        TPaintRedirection::HasSharedPainter(Widget)) {
        return nullptr;
    }
    auto* store = static_cast<QImage*>(device);
    const bool sameFormat = store->format() == QImage::Format_RGB32 ||
                            store->format() == QImage::Format_ARGB32_Premultiplied;
    if (!sameFormat || Picture.format() != QImage::Format_RGB32 ||
        store->devicePixelRatio() != 1.0 || Picture.devicePixelRatio() != 1.0) {
        return nullptr;
    }
    return store;
}

} // namespace

void PaintFromPicture(QWidget& Widget, const QRegion& Region, const QImage& Picture,
                      QPoint Origin) {
    const QRect covered = QRect(-Origin, Picture.deviceIndependentSize().toSize()) & Widget.rect();
    QPoint offset;
    if (QImage* store = StoreImage(Widget, Picture, offset)) {
        uchar* bits = store->bits();
        const qsizetype line = store->bytesPerLine();
        for (const QRect& piece : Region) {
            // Only what lies in the picture, and in the store, as a painter's clip keeps it.
            const QRect target = piece.intersected(covered).translated(-offset) & store->rect();
            if (target.isEmpty()) {
                continue;
            }
            const QPoint source = target.topLeft() + offset + Origin;
            const auto bytes = static_cast<std::size_t>(target.width()) * 4;
            for (int y = 0; y < target.height(); ++y) {
                std::memcpy(bits + (target.y() + y) * line + target.x() * 4,
                            Picture.constScanLine(source.y() + y) + source.x() * 4, bytes);
            }
        }
        return;
    }
    const qreal ratio = Widget.devicePixelRatioF();
    QPainter painter(&Widget);
    for (const QRect& region : Region) {
        const QRect piece = region & covered;
        if (!piece.isEmpty()) {
            painter.drawImage(piece, Picture,
                              QRectF((piece.topLeft() + Origin) * ratio, piece.size() * ratio));
        }
    }
}
