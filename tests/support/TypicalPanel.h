#pragma once

#include "StatusFields.h"

// The status of a panel at rest, from which a test changes what it looks at: 12:00:00 on
// 01/01/2024, all six zones guarded, at rest (6.5 V) and out of alarm, no trouble, 21 °C,
// the modem working with 80 % signal, 13.8 V supply, nothing being sent, both groups armed,
// an empty log and no balance text.
TStatusFields TypicalPanel();
