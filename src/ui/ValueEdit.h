#pragma once

#include "GroupBox.h"
#include "OwnPanel.h"
#include "StatePictures.h"

#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QPainter;
class QStyle;
class QStyleOption;

// A read-only edit box for a value, selectable and copyable as any. Its panel (frame
// and background) is drawn by the style once for each look it takes, on what lies
// beneath the box (TGroupBox::Backdrop), and copied from then on: every frame from the
// panel rewrites the values, and the style's drawing of a panel (curves, shades of the
// palette) would be repeated for each. The picture holds what lies beneath, so nothing
// beneath is repainted; the same pixels come out.
//
// A box that shows a text it has shown before, with no focus and nothing selected in it,
// is copied whole from a picture of itself (the values of a panel come and go among a
// few): the text is not measured and drawn again either. The picture is made the second
// time a text is shown, so that a text shown once only costs nothing more.
class TValueEdit : public QLineEdit, public TOwnPanel {
public:
    explicit TValueEdit(QWidget* Parent = nullptr);

    // From the picture of the panel in Option's state, drawn by Style the first time.
    void DrawPanel(const QStyle& Style, const QStyleOption& Option,
                   QPainter& Painter) const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // What decides the whole box's look, besides its panel's.
    struct TLook {
        QString Text;
        int Cursor = 0;
        Qt::Alignment Alignment;

        bool operator==(const TLook&) const = default;
    };
    // The box's look now, if it is one a picture may stand for: nothing but the text.
    std::optional<TLook> PlainLook() const;
    // Makes the picture of Look, if the box still has it.
    void KeepPicture(const TLook& Look);

    // A box's pictures of itself, at most this many: a value takes a few texts in turn.
    static constexpr qsizetype MAX_PICTURES = 4;

    // Looks shown lately without a picture, at most this many.
    static constexpr qsizetype MAX_SEEN = 8;

    QList<std::pair<TLook, QImage>> FPictures;
    QList<TLook> FSeen;
    TGroupBox::TBackdropKey FPicturesBackdrop;
    bool FMakingPicture = false;

    // Pictures of the panel in its last looks: the style option's state.
    mutable TStatePictures FPanels;
    mutable TGroupBox::TBackdropKey FPanelsBackdrop;
};
