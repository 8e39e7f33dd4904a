#pragma once

#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

class QRegion;

// A group box on the window's plain background, that tells the boxes inside it what
// it paints beneath them (Backdrop, PaintBackdrop). Those boxes keep pictures of themselves
// drawn on that backdrop and copy them, so the group box is not repainted under them on
// every frame from the panel: the style's drawing of a group box loads a picture from the
// style's resources (looking up the local time zone as it does), scales it to the box and
// blends it in pieces on a thread pool. The same pixels come out.
//
// The box keeps its own picture, drawn as QGroupBox draws itself, as long as it is shown
// and its look stays (TLook): it paints itself from it, and the boxes inside draw their
// texts on pieces of it whenever they show one they have no picture of, so that the style
// draws the box once for all of them. It takes 4 bytes a pixel: for the monitor's eight
// group boxes, 290 760 pixels, about 1.1 MB.
class TGroupBox final : public QGroupBox {
public:
    explicit TGroupBox(const QString& Title, QWidget* Parent = nullptr);

    // What decides the pixels of the box, besides the pixel ratio and the window's
    // activation and background, which a widget inside it shares.
    struct TLook {
        QSize Size;
        QString Title;
        qint64 Palette = 0;
        QFont Font;
        bool Enabled = true;
        Qt::LayoutDirection Direction = Qt::LeftToRight;
        const QStyle* Style = nullptr;
        bool Flat = false;
        bool Checkable = false;
        bool Checked = false;
        Qt::Alignment Alignment;

        bool operator==(const TLook&) const = default;
    };

    // What is painted beneath Child, which lies inside a group box of this kind with
    // nothing that paints between them, or else right on a window's plain background.
    // Backdrop is a picture of it to draw on; PaintBackdrop paints Region of it as Child.
    static QImage Backdrop(const QWidget* Child);
    static void PaintBackdrop(QWidget& Child, const QRegion& Region);
    // Changes whenever Backdrop(Child) may have: a picture drawn on it is then stale.
    struct TBackdropKey {
        const QWidget* Below = nullptr;
        QRect Place;
        TLook BelowLook;
        // The window's background, for a widget on it.
        QRgb Background = 0;

        bool operator==(const TBackdropKey&) const = default;
    };
    static TBackdropKey BackdropKey(const QWidget* Child);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    // What decides the pixels of the box's picture.
    struct TPictureLook {
        TLook Look;
        qreal Ratio = 1.0;
        // The window's activation picks the palette's colours.
        bool Active = false;
        QRgb Background = 0;

        bool operator==(const TPictureLook&) const = default;
    };

    TLook Look() const;
    // The whole box drawn as QGroupBox draws itself, on the window's background, opaque.
    const QImage& Picture();
    QColor WindowBackground() const;

    // Nearest such box above Child, if any.
    static const TGroupBox* Above(const QWidget* Child);

    QImage FPicture;
    TPictureLook FPictureLook;
};
