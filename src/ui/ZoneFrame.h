#pragma once

#include "ItemLooks.h"
#include "StaleItem.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <utility>

class QLabel;
class QRect;
class TStaticText;

// One alarm zone: its number and the four one-line texts the packet decoder writes.
//
// Every child keeps its left edge and its distance to the frame's right edge, so the
// frame can be laid out narrower (or wider) than its design size and the texts follow.
// Children do not size themselves to their text: a long text is cut, never spills out.
//
// A text that says something is wrong with the zone is shown with its mark (TItemMark): an
// alarm, a shorted or open line, a bypass. The four texts are stale together.
class TframeZone : public QFrame, public TStaleItem {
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

    void SetStale(bool Stale) override;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    struct TRightAnchor {
        QWidget* Child;
        int RightMargin;
    };

    // Text as the frame shows its children: placed, centred, on one line, following the right edge.
    QLabel* Arrange(QLabel* Text, const char* Name, int Top, int Height);
    QLabel* CreateCell(const char* Name, int Top, QList<std::pair<QString, TItemMark>> Marks);
    void AnchorToRight(QWidget* Child);
    static void Place(QWidget* Child, const QRect& Geometry);

    QList<TRightAnchor> FRightAnchors;
    QList<TStaticText*> FCells;
};
