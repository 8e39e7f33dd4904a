// Preloaded into a program under test (LD_PRELOAD) to make its memory run out when the test
// says so: from the moment the program receives SIGUSR2, every allocation fails as it does when
// no memory is left (malloc returns null with ENOMEM). Before that, allocations go through to
// the C library's own allocator.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t Size);
void* __libc_calloc(std::size_t Count, std::size_t Size);
void* __libc_realloc(void* Block, std::size_t Size);
void* __libc_memalign(std::size_t Alignment, std::size_t Size);
}

namespace {

std::atomic<bool> RunOut{false};

void OnRunOut(int) {
    RunOut = true;
}

__attribute__((constructor)) void InstallTrigger() {
    struct sigaction action = {};
    action.sa_handler = OnRunOut;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
}

void* NoMemory() {
    errno = ENOMEM;
    return nullptr;
}

} // namespace

extern "C" {

void* malloc(std::size_t Size) {
    return RunOut ? NoMemory() : __libc_malloc(Size);
}

void* calloc(std::size_t Count, std::size_t Size) {
    return RunOut ? NoMemory() : __libc_calloc(Count, Size);
}

void* realloc(void* Block, std::size_t Size) {
    return RunOut ? NoMemory() : __libc_realloc(Block, Size);
}

void* memalign(std::size_t Alignment, std::size_t Size) {
    return RunOut ? NoMemory() : __libc_memalign(Alignment, Size);
}

void* aligned_alloc(std::size_t Alignment, std::size_t Size) {
    return memalign(Alignment, Size);
}

int posix_memalign(void** Block, std::size_t Alignment, std::size_t Size) {
    void* const block = memalign(Alignment, Size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *Block = block;
    return 0;
}

} // extern "C"
