#pragma once

#include "FrameConfirmation.h"
#include "PanelNames.h"
#include "StatusDecoder.h"
#include "TypicalPanel.h"

#include <functional>

// The panels the bridge's own tests look at: the panel at rest (TypicalPanel) changed by a
// test, decoded as in a locale with a decimal comma; zone 3 and group 2 named, the others not.
inline TPanelFrame PanelState(const std::function<void(TStatusFields&)>& Change = {}) {
    static const TStatusDecoder decoder(",");
    TStatusFields fields = TypicalPanel();
    if (Change) {
        Change(fields);
    }
    return {fields, decoder.Decode(fields.ToFrame().data())};
}

inline TPanelNames TestNames() {
    return {{"Zone 1", "Zone 2", "Front door", "Zone 4", "Zone 5", "Zone 6"},
            {"Group 1", "Склад"}};
}
