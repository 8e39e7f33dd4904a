#include "PortListFit.h"

#include "FailureHandler.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QScreen>

#include <algorithm>

TPortListFit::TPortListFit(QComboBox* List) : QObject(List), FList(List) {
    // The popup's frame, around the list of names, comes and goes with the popup.
    FList->view()->window()->installEventFilter(this);
    connect(FList, &QComboBox::currentIndexChanged, this,
            [this] { CatchAtQtBoundary([this] { ShowChoice(); }); });
    ShowChoice();
}

bool TPortListFit::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Show) {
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
