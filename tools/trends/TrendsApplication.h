#pragma once

#include "Application.h"

// The trends window's application object: failures are shown in the error box, as in the
// monitor; a live port's device going away is not one (TTrendsSource tells it in the status
// line and mends it by itself).
class TTrendsApplication : public TApplication {
public:
    TTrendsApplication(int& Argc, char** Argv);
};
