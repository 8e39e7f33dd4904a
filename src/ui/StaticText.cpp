#include "StaticText.h"

#include "FailureHandler.h"
#include "GroupBox.h"
#include "Pictures.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

TStaticText::TStaticText(QWidget* Parent) : QLabel(Parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // Every pixel of the text is painted by it, what lies beneath included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TStaticText::SetMarks(QList<std::pair<QString, TItemMark>> Marks) {
    FMarks = std::move(Marks);
    update();
}

TItemMark TStaticText::Mark() const {
    const QString shown = text();
    const auto marked = std::find_if(FMarks.cbegin(), FMarks.cend(),
                                     [&](const auto& Marked) { return Marked.first == shown; });
    return marked != FMarks.cend() ? marked->second : TItemMark::Plain;
}

void TStaticText::SetStale(bool Stale) {
    if (FStale != Stale) {
        FStale = Stale;
        update();
    }
}

void TStaticText::paintEvent(QPaintEvent* Event) {
    CatchAtQtBoundary([this, Event] {
        const TLook look{text(), alignment(), frameStyle(),          lineWidth(),
                         Mark(), FStale,      TWidgetLook::Of(*this)};
        if (const QImage* picture = FPictures.Find(look)) {
            PaintFromPicture(*this, Event->region(), *picture);
            return;
        }
        if (FPictures.ShownBefore(look)) {
            PaintFromPicture(*this, Event->region(), FPictures.Keep(look, DrawPicture(look)));
            return;
        }
        TGroupBox::PaintBackdrop(*this, Event->region());
        QPainter painter(this);
        Draw(painter, look);
    });
}

void TStaticText::Draw(QPainter& Painter, const TLook& Look) const {
    const TItemLooks::TLook shown = TItemLooks::Of(*this, Look.Mark, Look.Stale);
    Painter.setFont(shown.Font);
    Painter.setPen(shown.Palette.color(foregroundRole()));
    Painter.setBackground(shown.Palette.brush(backgroundRole()));
    if (shown.Ground) {
        Painter.fillRect(rect(), shown.Palette.brush(backgroundRole()));
    }
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    frame.palette = shown.Palette;
    style()->drawControl(QStyle::CE_ShapedFrame, &frame, &Painter, this);
    const int flags =
        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
        (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&Painter, contentsRect(), flags, shown.Palette, isEnabled(), text(),
                          foregroundRole());
}

QImage TStaticText::DrawPicture(const TLook& Look) const {
    QImage picture = TGroupBox::Backdrop(this);
    QPainter painter(&picture);
    Draw(painter, Look);
    painter.end();
    return OpaquePicture(picture);
}
