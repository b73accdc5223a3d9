// The page's allocation functions, in place of the C++ library's. The
// library's operator new calls the new handler, through a pointer, when
// memory runs out; the suspension pass (Asyncify) cannot see where such a
// call leads and would take every allocation, and every function that
// allocates, for one that may wait for a key. These call no handler: memory
// that runs out ends the page's program, as nothing could go on without it.
#include <emscripten.h>

#include <cstdlib>
#include <new>

namespace {

// clang-format off
// The report page shows it as the report's message, a pupil's page as the
// program's end.
EM_JS(void, web_js_out_of_memory, (), {
    var text = "unerwarteter Fehler: der Speicher reicht nicht";
    if (String(Module.arguments) == "--bericht") Module.zolmReportShow("", text);
    else Module.zolmEnd(1, text, 0);
});
// clang-format on

// The page is told, then the program stops where it is.
[[noreturn]] void web_out_of_memory() {
    web_js_out_of_memory();
    std::abort();
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    web_out_of_memory();
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, std::align_val_t align) {
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<std::size_t>(align), size == 0 ? 1 : size) == 0) return p;
    web_out_of_memory();
}

void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
