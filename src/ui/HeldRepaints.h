#pragma once

#include <QObject>

#include <vector>

class QEvent;
class QRect;
class QWidget;

// When the items a frame changes ask Qt to repaint them. Each item's repaint is held back
// while the frame is written and asked for once it is written, all in one order (Order):
// top to bottom, each item below all those before it or right of the one before along the
// same row wherever that can be, the rest after them.
//
// Qt joins the areas to repaint one by one, in the order they were asked for, twice (to
// paint them and to put them on the screen): an area below all those before it, or right
// of the last along the same row, is added at once; any other is merged with all of them,
// which costs as much as all the others together. In the order of writing, the areas would
// go up and down the window on every frame. The order follows the items' places: it is
// worked out again at the first frame after one of them has moved or changed its size (the
// window's first showing lays the zones out). Only the items are watched, not the frames
// they stand in: a frame moved with its items in place leaves the order as it was until an
// item moves, which costs the merging until then and never a repaint.
class THeldRepaints : public QObject {
public:
    // The items that may be held. An item held that is not among them asks after them,
    // rather than never.
    void SetItems(const std::vector<QWidget*>& Items);
    // The items' order, as of their places now.
    const std::vector<QWidget*>& Order();

    // Items in order: by their top edge, then their left edge; an item that would be merged
    // with those before it (it reaches up into their rows) comes after all that are not.
    static std::vector<QWidget*> Order(std::vector<QWidget*> Items);

    // Holds the repaints of the items a frame changes until it goes out of scope.
    class TFrame {
    public:
        explicit TFrame(THeldRepaints& Repaints) : FRepaints(Repaints) {}
        TFrame(const TFrame&) = delete;
        TFrame& operator=(const TFrame&) = delete;
        ~TFrame() { FRepaints.Release(); }

        // Item is about to change: its repaint waits for the end of the frame.
        void Hold(QWidget* Item) { FRepaints.Hold(Item); }

    private:
        THeldRepaints& FRepaints;
    };

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Hold(QWidget* Item);
    void Release();
    static QRect Place(const QWidget* Item);

    std::vector<QWidget*> FItems;
    std::vector<QWidget*> FOrder;
    bool FOrderStale = true;
    // The items held by the frame being written; kept from frame to frame, so that holding
    // allocates nothing once it has had room for them all.
    std::vector<QWidget*> FHeld;
};
