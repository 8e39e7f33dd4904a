#include "MessageBox.h"

#include <utility>

namespace {

TMessageBoxPresenter& Presenter() {
    static TMessageBoxPresenter presenter;
    return presenter;
}

bool& BoxesEnded() {
    static bool ended = false;
    return ended;
}

} // namespace

void ShowMessageBox(const TMessageBoxRequest& Request) {
    if (BoxesEnded()) {
        return;
    }
    if (Presenter()) {
        Presenter()(Request);
        return;
    }
    QMessageBox box(Request.Icon, Request.Title, Request.Text, QMessageBox::Ok);
    box.exec();
}

void SetMessageBoxPresenter(TMessageBoxPresenter NewPresenter) {
    Presenter() = std::move(NewPresenter);
}

void EndMessageBoxes(bool Ended) {
    BoxesEnded() = Ended;
}
