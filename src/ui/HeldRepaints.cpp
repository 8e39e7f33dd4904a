#include "HeldRepaints.h"

#include "FailureHandler.h"

#include <QEvent>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <utility>

void THeldRepaints::SetItems(const std::vector<QWidget*>& Items) {
    for (QWidget* item : FItems) {
        item->removeEventFilter(this);
    }
    FItems = Items;
    for (QWidget* item : FItems) {
        item->installEventFilter(this);
    }
    FOrderStale = true;
    FHeld.reserve(FItems.size());
}

const std::vector<QWidget*>& THeldRepaints::Order() {
    if (FOrderStale) {
        FOrder = Order(FItems);
        FOrderStale = false;
    }
    return FOrder;
}

QRect THeldRepaints::Place(const QWidget* Item) {
    return {Item->mapTo(Item->window(), QPoint(0, 0)), Item->size()};
}

std::vector<QWidget*> THeldRepaints::Order(std::vector<QWidget*> Items) {
    std::vector<std::pair<QRect, QWidget*>> places;
    places.reserve(Items.size());
    for (QWidget* item : Items) {
        places.emplace_back(Place(item), item);
    }
    std::stable_sort(places.begin(), places.end(), [](const auto& A, const auto& B) {
        return std::pair(A.first.top(), A.first.left()) < std::pair(B.first.top(), B.first.left());
    });
    std::vector<QWidget*> order;
    std::vector<QWidget*> merged;
    QRect last;
    for (const auto& [place, item] : places) {
        const bool below = order.empty() || place.top() > last.bottom();
        const bool along = !order.empty() && place.top() == last.top() &&
                           place.height() == last.height() && place.left() > last.right();
        if (below || along) {
            order.push_back(item);
            last = place;
        } else {
            merged.push_back(item);
        }
    }
    order.insert(order.end(), merged.begin(), merged.end());
    return order;
}

bool THeldRepaints::eventFilter(QObject* /*Watched*/, QEvent* Event) {
    CatchAtQtBoundary([this, Event] {
        if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize) {
            FOrderStale = true;
        }
    });
    return false;
}

void THeldRepaints::Hold(QWidget* Item) {
    Item->setUpdatesEnabled(false);
    FHeld.push_back(Item);
}

void THeldRepaints::Release() {
    // An item whose updates are off was held by this frame, nothing else turns them off: the
    // flag tells it without a search of those held. Turned on again, an item asks for its
    // repaint.
    for (QWidget* item : Order()) {
        if (!item->updatesEnabled()) {
            item->setUpdatesEnabled(true);
        }
    }
    for (QWidget* item : FHeld) {
        if (!item->updatesEnabled()) {
            item->setUpdatesEnabled(true);
        }
    }
    FHeld.clear();
}
