#pragma once

#include <QObject>

class QComboBox;
class QEvent;

// Keeps long port names whole (/dev/serial/by-id/usb-FTDI_…): the list's popup is as wide as
// its longest name, whatever the style (Fusion widens a popup to its items, the Windows style
// and those like it keep it as wide as the list), and the closed list, which keeps its width,
// holds the chosen name whole in its tooltip.
class TPortListFit : public QObject {
public:
    // Owned by List.
    explicit TPortListFit(QComboBox* List);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void WidenPopup();
    void ShowChoice();

    QComboBox* FList;
};
