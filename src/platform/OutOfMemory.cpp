#include "OutOfMemory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <unistd.h>

namespace {

const char* ProgramName = "rxp4417";
std::terminate_handler PreviousTerminate = nullptr;

[[noreturn]] void Terminate() noexcept {
    if (const std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            TOutOfMemory::Exit();
        } catch (...) {
        }
    }
    PreviousTerminate();
    std::abort(); // should the previous handler return, which it may not
}

} // namespace

void TOutOfMemory::Install(const char* Program) noexcept {
    ProgramName = Program;
    PreviousTerminate = std::set_terminate(Terminate);
}

bool TOutOfMemory::Is(const std::exception& Failure) noexcept {
    return dynamic_cast<const std::bad_alloc*>(&Failure) != nullptr;
}

void TOutOfMemory::Exit() noexcept {
    // Threads that run out together: the first one says it and ends the program.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;) {
            ::pause();
        }
    }
    // Neither needs memory: standard output's buffer is there already, standard error has none.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: out of memory\n", ProgramName);
    std::_Exit(1);
}
