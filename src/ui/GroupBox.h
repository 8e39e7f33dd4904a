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

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void DrawPicture(QSize Pixels, qreal Ratio);

    QImage FPicture;
    QString FPictureTitle;
};
