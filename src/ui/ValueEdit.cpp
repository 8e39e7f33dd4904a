#include "ValueEdit.h"

#include "FailureHandler.h"
#include "PanelStyle.h"
#include "Pictures.h"

#include <QEvent>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TValueEdit::TValueEdit(QWidget* Parent) : QLineEdit(Parent) {
    setReadOnly(true);
    setStyle(TPanelStyle::Instance());
    // Every pixel of the box comes from its panel's picture and the text drawn on it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TValueEdit::DrawPanel(const QStyle& Style, const QStyleOption& Option,
                           QPainter& Painter) const {
    const TGroupBox::TBackdropKey backdrop = TGroupBox::BackdropKey(this);
    if (!(FPanelsBackdrop == backdrop) || Option.rect != rect()) {
        FPanels.Clear();
        FPanelsBackdrop = backdrop;
    }
    const int state = static_cast<int>(Option.state);
    const QImage* panel = FPanels.Find(state);
    if (panel == nullptr) {
        QImage picture = TGroupBox::Backdrop(this);
        QPainter painter(&picture);
        painter.setRenderHints(Painter.renderHints());
        Style.drawPrimitive(QStyle::PE_PanelLineEdit, &Option, &painter, this);
        painter.end();
        panel = &FPanels.Add(state, OpaquePicture(picture));
    }
    Painter.drawImage(QPointF(0, 0), *panel);
}

std::optional<TValueEdit::TLook> TValueEdit::PlainLook() const {
    if (hasFocus() || hasSelectedText() || !isReadOnly() || !isEnabled() || underMouse()) {
        return std::nullopt;
    }
    return TLook{text(), cursorPosition(), alignment()};
}

void TValueEdit::paintEvent(QPaintEvent* Event) {
    if (FMakingPicture) {
        QLineEdit::paintEvent(Event);
        return;
    }
    CatchAtQtBoundary([this, Event] {
        const TGroupBox::TBackdropKey backdrop = TGroupBox::BackdropKey(this);
        if (!(FPicturesBackdrop == backdrop)) {
            FPictures.clear();
            FPicturesBackdrop = backdrop;
        }
        const std::optional<TLook> look = PlainLook();
        if (look) {
            for (const auto& [kept, picture] : FPictures) {
                if (kept == *look) {
                    PaintFromPicture(*this, Event->region(), picture);
                    return;
                }
            }
            // Drawn as any box this time. A text shown once before is likely to come back
            // again (a clock's never does): its picture is made once the painting is over.
            if (FSeen.contains(*look)) {
                QMetaObject::invokeMethod(
                    this, [this, kept = *look] { CatchAtQtBoundary([&] { KeepPicture(kept); }); },
                    Qt::QueuedConnection);
            } else {
                if (FSeen.size() >= MAX_SEEN) {
                    FSeen.removeFirst();
                }
                FSeen.append(*look);
            }
        }
        QLineEdit::paintEvent(Event);
    });
}

void TValueEdit::KeepPicture(const TLook& Look) {
    if (PlainLook() != Look) {
        return;
    }
    for (const auto& kept : FPictures) {
        if (kept.first == Look) {
            return;
        }
    }
    const qreal ratio = devicePixelRatioF();
    QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    FMakingPicture = true;
    render(&picture, QPoint(), QRegion(), RenderFlags());
    FMakingPicture = false;
    if (FPictures.size() >= MAX_PICTURES) {
        FPictures.removeFirst();
    }
    FPictures.append({Look, OpaquePicture(picture)});
}

void TValueEdit::changeEvent(QEvent* Event) {
    if (ChangesLook(*Event)) {
        FPanels.Clear();
        FPictures.clear();
    }
    QLineEdit::changeEvent(Event);
}
