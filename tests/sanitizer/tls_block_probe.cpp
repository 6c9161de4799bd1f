// The leak check over a dynamic TLS block that sits 16 bytes past a page boundary. The sanitizer
// runtime of GCC 12 (and clang up to 16) takes such a block for an old glibc's TLS block with a
// header in front, reads the allocator's chunk header as {size, start} and has the exit-time leak
// check scan from the block's allocation stack id: "Tracer caught signal 11: addr=0x1238" (a stack
// id), "LeakSanitizer has encountered a fatal error". Which test meets it depends on how many small
// blocks were allocated before the GL driver's first use of LLVM's thread-locals, so it came and
// went with load and with the shader cache. The test environment turns that guess off
// (intercept_tls_get_addr=0); the TLS blocks are still seen, as allocations of the dynamic loader.
//
// This program puts its module's block there on purpose, then leaks 64 bytes: the report must name
// exactly those.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

// A freed block is handed out again at once, so the module's block lands where we choose.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

namespace {
int* volatile kept = nullptr; // volatile: the allocation cannot be optimised away

bool pastPageBy16(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) & 0xfff) == 16;
}
} // namespace

int main() {
    void* module = dlopen(KESTRELLE_TLS_MODULE, RTLD_NOW);
    auto slot = module ? reinterpret_cast<int* (*)()>(dlsym(module, "kestrelle_tls_module_slot")) : nullptr;
    if (!slot) {
        std::fprintf(stderr, "tls probe: cannot load %s: %s\n", KESTRELLE_TLS_MODULE, dlerror());
        return 1;
    }
    // Blocks of the size class of the module's 4-byte block, until one sits 16 bytes past a page.
    std::vector<void*> blocks;
    void* target = nullptr;
    while (!target && blocks.size() < 100000) {
        void* p = std::malloc(sizeof(int));
        if (pastPageBy16(p))
            target = p;
        else
            blocks.push_back(p);
    }
    const auto wanted = reinterpret_cast<uintptr_t>(target);
    std::free(target);
    *slot() = 1; // the first use in this thread allocates the block: the one just freed
    if (reinterpret_cast<uintptr_t>(slot()) != wanted) {
        std::fprintf(stderr, "tls probe: the module's block is at %p, not at 0x%zx\n",
                     static_cast<void*>(slot()), static_cast<size_t>(wanted));
        return 1;
    }
    for (void* p : blocks)
        std::free(p);
    kept = new int[16];
    kept = nullptr;
    return 0;
}
