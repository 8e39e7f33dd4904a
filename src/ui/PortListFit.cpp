#include "PortListFit.h"

#include "FailureHandler.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QScreen>

#include <algorithm>

TPortListFit::TPortListFit(QComboBox* List) : QObject(List), FList(List) {
    // The popup's frame, around the list of names, comes and goes with the popup. The list
    // makes it when it is first opened: asking for it here would make it, its view and what
    // they draw with at start-up, for a popup many never open.
    FList->installEventFilter(this);
    connect(FList, &QComboBox::currentIndexChanged, this,
            [this] { CatchAtQtBoundary([this] { ShowChoice(); }); });
    ShowChoice();
}

bool TPortListFit::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FList) {
        if (Event->type() == QEvent::ChildAdded) {
            static_cast<QChildEvent*>(Event)->child()->installEventFilter(this);
        }
    } else if (Event->type() == QEvent::Show && Watched->isWidgetType() &&
               static_cast<QWidget*>(Watched)->isWindow()) {
        CatchAtQtBoundary([this] { WidenPopup(); });
    }
    return QObject::eventFilter(Watched, Event);
}

// Wider to the right, or to the left where the screen ends.
void TPortListFit::WidenPopup() {
    QAbstractItemView* view = FList->view();
    QWidget* popup = view->window();
    // The popup's frames and scroll bar, around the names.
    const int needed = view->sizeHintForColumn(0) + popup->width() - view->viewport()->width();
    if (popup->width() >= needed) {
        return;
    }
    QRect place = popup->geometry();
    place.setWidth(needed);
    if (const QScreen* screen = popup->screen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() + 1 - needed)));
    }
    popup->setGeometry(place);
}

void TPortListFit::ShowChoice() {
    FList->setToolTip(FList->currentText());
}
