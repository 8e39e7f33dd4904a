#pragma once

class QComboBox;
class TComPort;

// Fills the port list from the system and the baud-rate list with 1200..115200,
// then selects the component's port (or the first listed one, which the
// component then takes) and its baud rate.
void FillPortList(QComboBox* PortList, QComboBox* BaudRateList, TComPort* ComPort);
