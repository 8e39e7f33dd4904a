#include "FailureHandler.h"

#include <QCoreApplication>

#include <cstdio>

void ReportFailure(const std::exception& Failure) noexcept {
    if (auto* handler = dynamic_cast<TFailureHandler*>(QCoreApplication::instance())) {
        handler->HandleFailure(Failure);
        return;
    }
    std::fprintf(stderr, "%s\n", Failure.what());
}
