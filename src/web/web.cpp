// The C++ side of the web backend. Every call into the page goes through
// one of the small functions below; page.js defines what they do.
#include "web/web.hpp"

#include <utility>

#include <emscripten.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "grid/colours.hpp"
#include "grid/cp437.hpp"
#include "history/history.hpp"
#include "results/results_file.hpp"
#include "text/error_reason.hpp"

namespace zolm {

namespace {

// What the page answers when it stores the files; anything else means
// that the browser refused the storage.
constexpr int kStored = 0;
constexpr int kStorageFull = 1;

// A key from the page: a character code 1 to 255, or 256 plus a scan code;
// or the page's call to store the run under way, which is no key.
constexpr int kExtendedKey = 256;
constexpr int kStoreRun = 0x10000;

// The folder that holds the page's files.
constexpr const char* kStorageFolder = "/zolm";

// clang-format off
EM_JS(void, web_js_present, (const unsigned char* cells), { Module.zolmPresent(cells); });
EM_JS(int, web_js_key_waiting, (), { return Module.zolmKeyWaiting(); });
EM_ASYNC_JS(int, web_js_next_key, (), { return await Module.zolmNextKey(); });
EM_JS(void, web_js_local_time, (int* parts), { Module.zolmLocalTime(parts >> 2); });
EM_JS(void, web_js_look, (const std::uint32_t* glyphs, const std::uint32_t* colours),
      { Module.zolmSetLook(glyphs >> 2, colours >> 2); });
EM_JS(void, web_js_names, (const char* history, const char* results, const char* named_history), {
    Module.zolmSetNames(UTF8ToString(history), UTF8ToString(results), UTF8ToString(named_history));
});
EM_JS(void, web_js_store_run_code, (int code), { Module.zolmSetStoreRunCode(code); });
EM_JS(void, web_js_storage_texts, (const char* header, const char* full, const char* refused), {
    Module.zolmSetStorageTexts(UTF8ToString(header), UTF8ToString(full), UTF8ToString(refused));
});
EM_ASYNC_JS(void, web_js_font_ready, (), { await Module.zolmFontReady(); });
EM_ASYNC_JS(int, web_js_storage_open, (const char* folder),
            { return await Module.zolmStorageOpen(UTF8ToString(folder)); });
EM_ASYNC_JS(int, web_js_storage_save, (const char* from, const char* to),
            { return await Module.zolmStorageSave(UTF8ToString(from), UTF8ToString(to)); });
EM_JS(void, web_js_storage_append, (const char* name, const char* bytes, std::size_t size),
      { Module.zolmStorageAppend(UTF8ToString(name), HEAPU8.subarray(bytes, bytes + size)); });
// clang-format on

// The key of a key code from the page.
Key web_key(int code) {
    if (code >= kExtendedKey) return key_extended(static_cast<char>(code - kExtendedKey));
    return key_char(static_cast<char>(code));
}

// The key code `code` (-1 for none yet), else the next the page hands
// over; a call to store the run under way is answered on the way, and the
// screen stays as it is.
int web_key_code(WebPlatform& platform, int code) {
    for (;;) {
        if (code == kStoreRun) {
            if (platform.store_run) platform.store_run();
            code = -1;
        }
        if (code >= 0) return code;
        code = web_js_next_key();
    }
}

}  // namespace

const unsigned char* web_cells(const Screen& screen) {
    static std::array<unsigned char, 3 * kRows * kColumns> cells;
    std::size_t at = 0;
    for (const auto& row : screen.cells) {
        for (const Cell& cell : row) {
            cells[at++] = cell.ch;
            cells[at++] = cell.fg;
            cells[at++] = cell.bg;
        }
    }
    return cells.data();
}

// No signal reaches a page: its waits bring keys only, and the program ends
// by its own way out.
KeyEvent WebPlatform::wait_key(const Screen& screen) {
    web_js_present(web_cells(screen));
    if (before_first_key) std::exchange(before_first_key, nullptr)();
    return event_key(web_key(web_key_code(*this, web_js_key_waiting())));
}

// The keys queued stay queued; the page hands over the next key typed.
KeyEvent WebPlatform::wait_new_key(const Screen& screen) {
    web_js_present(web_cells(screen));
    if (before_first_key) std::exchange(before_first_key, nullptr)();
    return event_key(web_key(web_key_code(*this, web_js_next_key())));
}

LocalTime WebPlatform::local_time() {
    std::array<int, 7> parts{};
    web_js_local_time(parts.data());
    return LocalTime{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]};
}

int WebFileLayer::inspect(const std::string& name, FileFacts& facts) {
    const int error = posix_file_layer().inspect(name, facts);
    if (error == 0 && refused && facts.kind == FileKind::regular) return EROFS;
    return error;
}

int WebFileLayer::create_new(const std::string& target, const FileFacts& replaced, FileHandle& file,
                             std::string& made) {
    if (refused) return EROFS;
    return posix_file_layer().create_new(target, replaced, file, made);
}

int WebFileLayer::open_read(const std::string& name, FileHandle& file) {
    return posix_file_layer().open_read(name, file);
}

int WebFileLayer::write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) {
    return posix_file_layer().write(file, data, size, stored);
}

int WebFileLayer::read(FileHandle file, char* data, std::size_t size, std::size_t& got) {
    return posix_file_layer().read(file, data, size, got);
}

int WebFileLayer::skip_hole(FileHandle file, unsigned long long& skipped) {
    return posix_file_layer().skip_hole(file, skipped);
}

int WebFileLayer::sync(FileHandle file) { return posix_file_layer().sync(file); }

int WebFileLayer::close(FileHandle file) { return posix_file_layer().close(file); }

// The storage takes the folder as it will be once `from` has replaced `to`;
// only then is the file renamed, so memory and storage never disagree.
int WebFileLayer::replace(const std::string& from, const std::string& to) {
    if (refused) return EROFS;
    switch (web_js_storage_save(from.c_str(), to.c_str())) {
    case kStored: break;
    case kStorageFull: return ENOSPC;
    default: return EROFS;
    }
    return posix_file_layer().replace(from, to);
}

int WebFileLayer::remove(const std::string& name) { return posix_file_layer().remove(name); }

// The page stores what reached the file in memory, at once and in the
// background; storage that fails does not fail the append (the page says
// what is not stored yet, and stores it once it can).
int WebFileLayer::append(const std::string& name, std::string_view header, std::string_view line,
                         std::string& written, std::size_t& stored) {
    const int error = posix_file_layer().append(name, header, line, written, stored);
    if (stored != 0) web_js_storage_append(name.c_str(), written.data(), stored);
    return error;
}

int WebFileLayer::locate(const std::string& name, bool follow, FilePlace& place) {
    return posix_file_layer().locate(name, follow, place);
}

int WebFileLayer::list(const std::string& folder, std::vector<std::string>& names) {
    return posix_file_layer().list(folder, names);
}

int WebFileLayer::resolve(const std::string& folder, std::string& full) {
    return posix_file_layer().resolve(folder, full);
}

void web_page_names() {
    web_js_names(std::string(kHistoryFile).c_str(), std::string(kResultsFile).c_str(),
                 std::string(kNamedHistory).c_str());
}

void web_page_start() {
    std::array<std::uint32_t, 256> glyphs{};
    for (std::size_t b = 0; b < glyphs.size(); ++b)
        glyphs[b] = cp437_glyph(static_cast<unsigned char>(b));
    std::array<std::uint32_t, kTextColours.size()> colours{};
    for (std::size_t c = 0; c < colours.size(); ++c) colours[c] = kTextColours[c].rgb;
    web_js_look(glyphs.data(), colours.data());
    // The page's note on history lines it could not store is the terminal's.
    const std::string header = std::string(kHistoryHeader) + "\n";
    web_js_storage_texts(header.c_str(), error_reason(ENOSPC).c_str(), error_reason(EROFS).c_str());
    web_js_store_run_code(kStoreRun);
    web_js_font_ready();
}

bool web_storage_open() {
    const bool stored = web_js_storage_open(kStorageFolder) == kStored;
    return chdir(kStorageFolder) == 0 && stored;
}

}  // namespace zolm
