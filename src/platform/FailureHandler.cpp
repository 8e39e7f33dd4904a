#include "FailureHandler.h"

#include "OutOfMemory.h"

#include <QCoreApplication>

#include <cstdio>

void ReportFailure(const std::exception& Failure) noexcept {
    if (TOutOfMemory::Is(Failure)) {
        TOutOfMemory::Exit();
    }
    if (auto* handler = dynamic_cast<TFailureHandler*>(QCoreApplication::instance())) {
        handler->HandleFailure(Failure);
        return;
    }
    std::fprintf(stderr, "%s\n", Failure.what());
}
