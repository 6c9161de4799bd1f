// Counts the heap allocations of the process it is preloaded into (LD_PRELOAD). The count lives in
// the file KESTRELLE_ALLOC_COUNTER names (at least 8 bytes), mapped shared, so a benchmark reads it
// between two commands of the game's driver; without the variable nothing is counted.
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

// glibc's own entry points: calling them needs no dlsym, which would allocate.
extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void* __libc_valloc(size_t);
extern void* __libc_pvalloc(size_t);
extern void __libc_free(void*);

static _Atomic uint64_t* counter;

__attribute__((constructor)) static void mapCounter(void) {
    const char* path = getenv("KESTRELLE_ALLOC_COUNTER");
    if (!path) return;
    const int fd = open(path, O_RDWR);
    if (fd < 0) return;
    void* m = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (m != MAP_FAILED) counter = m;
}

static inline void count(void) {
    if (counter) atomic_fetch_add_explicit(counter, 1, memory_order_relaxed);
}

void* malloc(size_t n) {
    count();
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    count();
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    count();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t a, size_t n) {
    count();
    return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
    count();
    return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
    count();
    void* p = __libc_memalign(a, n);
    if (!p) return 12; // ENOMEM
    *out = p;
    return 0;
}
void* valloc(size_t n) {
    count();
    return __libc_valloc(n);
}
void* pvalloc(size_t n) {
    count();
    return __libc_pvalloc(n);
}
