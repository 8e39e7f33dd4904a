#pragma once

#include "GroupBox.h"
#include "StatePictures.h"

#include <QCheckBox>
#include <QImage>

// A check box that keeps a picture of itself for each state it has shown, drawn as
// QCheckBox draws itself on what lies beneath it (TGroupBox::Backdrop), and copies
// it: a column of trouble bits turns over on every frame from the panel, and the
// style's drawing of a box (gradients, curves, its caption's text) would be repeated
// each time. The picture holds what lies beneath, so nothing beneath is repainted;
// the same pixels come out.
class TCheckBox : public QCheckBox {
public:
    explicit TCheckBox(const QString& Text, QWidget* Parent = nullptr);

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    QImage DrawPicture(const QStyleOptionButton& Option) const;

    TStatePictures FPictures;
    QString FPictureText;
    TGroupBox::TBackdropKey FPictureBackdrop;
};
