// A loadable module with one thread-local int, reached through __tls_get_addr: its block in each
// thread is a small heap allocation made on first use (like the GL driver's LLVM).
extern "C" int* kestrelle_tls_module_slot() {
    static thread_local int slot = 0;
    return &slot;
}
