#include "PortListFit.h"

#include "FailureHandler.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>

TPortListFit::TPortListFit(QComboBox* List) : QObject(List), FList(List) {
    const auto fit = [this] { CatchAtQtBoundary([this] { FitPopup(); }); };
    const QAbstractItemModel* model = FList->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(model, &QAbstractItemModel::modelReset, this, fit);
    connect(model, &QAbstractItemModel::dataChanged, this, fit);
    connect(FList, &QComboBox::currentIndexChanged, this,
            [this] { CatchAtQtBoundary([this] { ShowChoice(); }); });
    FitPopup();
    ShowChoice();
}

// The popup is never narrower than the list; room is kept for the scroll bar a long list
// takes.
void TPortListFit::FitPopup() {
    QAbstractItemView* view = FList->view();
    int width = view->sizeHintForColumn(0) + 2 * view->frameWidth();
    if (FList->count() > FList->maxVisibleItems()) {
        width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    }
    view->setMinimumWidth(width);
}

void TPortListFit::ShowChoice() {
    FList->setToolTip(FList->currentText());
}
