// Fuzz the results viewer's listing: any bytes as the results file, shown
// through the whole program, with a key at every wait until the listing has
// been paged through. Nothing may crash, hang or leave a cell without a glyph.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "grid/cp437.hpp"
#include "harness/scripted_platform.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zolm;
    test::Harness h;
    h.write_file("ZOLM.TXT", std::string(reinterpret_cast<const char*>(data), size));
    h.key(key_char('E'));
    int waits = 0;
    h.platform.next = [&](const Screen&) -> test::ScriptedKey {
        if (++waits > 3) return test::script_end();
        return {waits == 2 ? kKeyUp : key_char('x')};
    };
    h.run();
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (cp437_glyph(screen_cell(h.program->console.screen, r, c).ch) < 0x20) std::abort();
    return 0;
}
