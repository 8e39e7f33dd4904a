#pragma once

#include <QGroupBox>
#include <QImage>
#include <QString>

// A group box that draws its frame and caption once and then copies that
// picture: every frame from the panel repaints the boxes inside it, and the
// style's own drawing of a group box (a picture loaded from the style's
// resources, scaled to the box, blended in pieces on a thread pool) would be
// repeated under each of them. The picture holds the window's background
// beneath the box too, so the window is not repainted beneath the box either:
// the same pixels come out as when the box draws itself on the window.
class TGroupBox : public QGroupBox {
public:
    explicit TGroupBox(const QString& Title, QWidget* Parent = nullptr);

    // What is painted beneath Child, which lies inside a group box of this kind with
    // nothing that paints between them, or else right on a window's plain background.
    static QImage Backdrop(const QWidget* Child);
    // Changes whenever Backdrop(Child) may have: a picture drawn from it is then stale.
    struct TBackdropKey {
        const QWidget* Below = nullptr;
        quint64 Version = 0;
        QRect Place;

        bool operator==(const TBackdropKey&) const = default;
    };
    static TBackdropKey BackdropKey(const QWidget* Child);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // The picture, drawn first if the box's size or title has changed.
    const QImage& Picture();
    void DrawPicture(QSize Pixels, qreal Ratio);

    // Nearest such box above Child, if any.
    static const TGroupBox* Above(const QWidget* Child);

    QImage FPicture;
    QString FPictureTitle;
    quint64 FPictureVersion = 0;
};
