#include "StaticText.h"

#include "FailureHandler.h"
#include "Pictures.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TStaticText::TStaticText(QWidget* Parent) : QLabel(Parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // Every pixel of the text comes from its picture, what lies beneath included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TStaticText::paintEvent(QPaintEvent* Event) {
    CatchAtQtBoundary([this, Event] {
        const TGroupBox::TBackdropKey backdrop = TGroupBox::BackdropKey(this);
        if (!(FPicturesBackdrop == backdrop) || FPictures.size() > MAX_PICTURES) {
            FPictures.clear();
            FPicturesBackdrop = backdrop;
        }
        auto picture = FPictures.find(text());
        if (picture == FPictures.end()) {
            picture = FPictures.insert(text(), DrawPicture());
        }
        PaintFromPicture(*this, Event->region(), *picture);
    });
}

// As QLabel draws a plain text without margin, indent or shortcut, aligned to no edge.
QImage TStaticText::DrawPicture() const {
    QImage picture = TGroupBox::Backdrop(this);
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setBackground(palette().brush(backgroundRole()));
    const_cast<TStaticText*>(this)->drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    const int flags =
        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
        (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, contentsRect(), flags, option.palette, isEnabled(), text(),
                          foregroundRole());
    painter.end();
    return OpaquePicture(picture);
}

void TStaticText::changeEvent(QEvent* Event) {
    if (ChangesLook(*Event)) {
        FPictures.clear();
    }
    QLabel::changeEvent(Event);
}
