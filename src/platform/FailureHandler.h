#pragma once

#include <exception>
#include <stdexcept>

// Qt's own code is not built to let a C++ exception pass through it: Qt Widgets has no
// unwind clean-up at all, and Qt calls a throw out of a slot or an event handler undefined
// behaviour. So every place where Qt calls into our code (an event handler, a slot, a
// lambda connected to a signal, a timer) runs its body through CatchAtQtBoundary: a
// failure stops there, the rest of the body is skipped, and the failure goes to the
// application object, which reports it and lets the program go on.
//
//     connect(Button, &QPushButton::clicked, this, [this] {
//         CatchAtQtBoundary([this] { ButtonClick(); });
//     });

// Implemented by an application object that reports failures: the monitor shows them in
// its error box, the decoder ends its live run with them.
class TFailureHandler {
public:
    virtual void HandleFailure(const std::exception& Failure) noexcept = 0;

protected:
    ~TFailureHandler() = default;
};

// Hands Failure to the application object when that is a TFailureHandler; without one, the
// failure's message goes to standard error. Running out of memory ends the program instead
// (TOutOfMemory).
void ReportFailure(const std::exception& Failure) noexcept;

template <typename TBody> void CatchAtQtBoundary(TBody&& Body) noexcept {
    try {
        Body();
    } catch (const std::exception& Failure) {
        ReportFailure(Failure);
    } catch (...) {
        ReportFailure(std::runtime_error("Unknown error"));
    }
}
