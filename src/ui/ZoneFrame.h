#pragma once

#include <QFrame>
#include <QList>

class QLabel;
class QRect;

// One alarm zone: its number and the four one-line texts the packet decoder writes.
//
// Every child keeps its left edge and its distance to the frame's right edge, so the
// frame can be laid out narrower (or wider) than its design size and the texts follow.
// Children do not size themselves to their text: a long text is cut, never spills out.
class TframeZone : public QFrame {
    Q_OBJECT

public:
    static constexpr int DESIGN_WIDTH = 116;
    static constexpr int DESIGN_HEIGHT = 116;

    explicit TframeZone(QWidget* Parent = nullptr);

    // Written by name: the window numbers the frame, the decoder fills the four texts.
    QLabel* lblName;
    QLabel* stState;
    QLabel* stAlarm;
    QLabel* stMasked;
    QLabel* stVoltage;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    struct TRightAnchor {
        QWidget* Child;
        int RightMargin;
    };

    QLabel* CreateText(const char* Name, int Top, int Height, bool SunkenBorder);
    void AnchorToRight(QWidget* Child);
    static void Place(QWidget* Child, const QRect& Geometry);

    QList<TRightAnchor> FRightAnchors;
};
