#pragma once

#include "GroupBox.h"

#include <QImage>
#include <QLabel>
#include <QMap>
#include <QString>

// One line of text in a sunken border, centred, as a zone shows its line state,
// alarm, bypass and voltage. It keeps a picture of each text it has shown, drawn as
// the label draws itself on what lies beneath it (TGroupBox::Backdrop), and copies
// it: a zone's items take few texts, and on every frame the style would lay out and
// draw the same text and border again. The picture holds what lies beneath, so
// nothing beneath is repainted; the same pixels come out.
class TStaticText : public QLabel {
public:
    explicit TStaticText(QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    QImage DrawPicture() const;

    // A zone's voltage takes more texts than its other items; past this many pictures
    // are dropped and drawn again as needed.
    static constexpr qsizetype MAX_PICTURES = 16;

    QMap<QString, QImage> FPictures;
    TGroupBox::TBackdropKey FPicturesBackdrop;
};
