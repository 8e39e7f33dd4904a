#include "StaticText.h"

#include "FailureHandler.h"
#include "GroupBox.h"
#include "Pictures.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TStaticText::TStaticText(QWidget* Parent) : QLabel(Parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // Every pixel of the text is painted by it, what lies beneath included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TStaticText::paintEvent(QPaintEvent* Event) {
    CatchAtQtBoundary([this, Event] {
        const TLook look{text(), alignment(), frameStyle(), lineWidth(), TWidgetLook::Of(*this)};
        if (const QImage* picture = FPictures.Find(look)) {
            PaintFromPicture(*this, Event->region(), *picture);
            return;
        }
        if (FPictures.ShownBefore(look)) {
            PaintFromPicture(*this, Event->region(), FPictures.Keep(look, DrawPicture()));
            return;
        }
        TGroupBox::PaintBackdrop(*this, Event->region());
        QLabel::paintEvent(Event);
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
