// Build step of the page: prints the glyph of every code page 437 byte as
// the grid shows it, one "byte<TAB>U+XXXX" line each, for make_font.py to
// cut the page's font down to. Runs under node at build time.
#include <cstdio>

#include "grid/cp437.hpp"

int main() {
    for (int byte = 0; byte < 256; ++byte)
        std::printf("%02X\tU+%04X\n", static_cast<unsigned>(byte),
                    static_cast<unsigned>(zolm::cp437_glyph(static_cast<unsigned char>(byte))));
    return 0;
}
