#pragma once

#include "Application.h"

#include <exception>

// The trends window's application object: failures are shown in the error box, as in the
// monitor, all but the one the serial component reports when a live port's device goes away,
// which the window tells in its status line and mends by itself (TTrendsSource).
class TTrendsApplication : public TApplication {
public:
    TTrendsApplication(int& Argc, char** Argv);

    // The next failure reported is the lost device's, already told: it is not shown. Does
    // nothing under another application object.
    static void ExpectLostReport();

    void HandleFailure(const std::exception& Failure) noexcept override;

private:
    bool FLostReportExpected = false;
};
