#pragma once

#include "ComPortSettings.h"

#include <array>

class QComboBox;
class TComPort;

// Texts of the 16 baud-rate members, indexed by ordinal: the same texts the
// settings file uses.
extern const std::array<const char*, 16>& BaudRateNames;

// Fills the port list from the system and the baud-rate list with 1200..115200,
// then selects the component's port (or the first listed one, which the
// component then takes) and its baud rate.
void FillPortList(QComboBox* PortList, QComboBox* BaudRateList, TComPort* ComPort);
