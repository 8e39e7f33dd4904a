#pragma once

#include <QObject>

class QComboBox;

// Keeps long port names whole (/dev/serial/by-id/usb-FTDI_…): the list's popup is as wide as
// its longest name, and the closed list, which keeps its width, holds the chosen name whole in
// its tooltip. Follows the list's entries and choice as they change.
class TPortListFit : public QObject {
public:
    // Owned by List.
    explicit TPortListFit(QComboBox* List);

private:
    void FitPopup();
    void ShowChoice();

    QComboBox* FList;
};
