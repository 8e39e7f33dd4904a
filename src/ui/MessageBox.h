#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// Every message box of the program goes through here, so that tests can see
// what would be shown without a modal dialog stopping them.
struct TMessageBoxRequest {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

using TMessageBoxPresenter = std::function<void(const TMessageBoxRequest&)>;

// Shows a box with an OK button and no owner window.
void ShowMessageBox(const TMessageBoxRequest& Request);

// Replaces the modal dialog (tests); an empty presenter restores it.
void SetMessageBoxPresenter(TMessageBoxPresenter Presenter);

// The program is ending: from now on no box is shown, as one would hold the end up. Ended
// false lets boxes be shown again (tests).
void EndMessageBoxes(bool Ended = true);
