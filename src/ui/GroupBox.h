#pragma once

#include <QGroupBox>
#include <QImage>
#include <QString>

// A group box on the window's plain background, that tells the boxes inside it what
// it paints beneath them (Backdrop). Those boxes keep pictures of themselves drawn on
// that backdrop and copy them, so the group box is not repainted under them on every
// frame from the panel: the style's drawing of a group box loads a picture from the
// style's resources (looking up the local time zone as it does), scales it to the box
// and blends it in pieces on a thread pool. The same pixels come out.
class TGroupBox final : public QGroupBox {
public:
    explicit TGroupBox(const QString& Title, QWidget* Parent = nullptr);

    // What is painted beneath Child, which lies inside a group box of this kind with
    // nothing that paints between them, or else right on a window's plain background.
    static QImage Backdrop(const QWidget* Child);
    // Changes whenever Backdrop(Child) may have: a picture drawn on it is then stale.
    // (A change of palette, font or style reaches Child as an event of its own.) It holds
    // the window's activation too, which picks the palette's colours for Child and the
    // box alike and which Child is told of by no change event: Qt tells only the window.
    struct TBackdropKey {
        const QWidget* Below = nullptr;
        QRect Place;
        QSize BelowSize;
        QString BelowTitle;
        bool Active = false;

        bool operator==(const TBackdropKey&) const = default;
    };
    static TBackdropKey BackdropKey(const QWidget* Child);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    // The whole box drawn as QGroupBox draws itself, on the window's background. Kept
    // only until the event loop is next idle: the boxes inside take their backdrops
    // from it together (when the window is first shown, say), and then keep their own.
    const QImage& Picture();
    QColor WindowBackground() const;

    // Nearest such box above Child, if any.
    static const TGroupBox* Above(const QWidget* Child);

    QImage FPicture;
};
