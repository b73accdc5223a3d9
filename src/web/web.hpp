// The web backend: the platform and the file layer in a browser page, the
// program compiled to WebAssembly. The page's script (page.js) draws the
// grid on a canvas, queues the keys and keeps the files; this side only
// hands it the grid and waits.
//
// A wait for a key returns at once with a key typed earlier; otherwise it
// suspends the program (Asyncify) until the page has the next key, so a
// waiting program runs no code at all. The files live in a folder of the
// in-memory file system, the current directory, which the page fills from
// its persistent storage at the start. A results file is stored for good
// before it takes the place of the old one, and storage that is full or
// refused fails that step (or the creation of the new file) like a full
// or write-protected medium; the answer history, which never fails the
// drill, hands the page each line as it is appended, which the page stores
// in the background, and what the page could not store yet stays in memory
// until it can.
#pragma once

#include <functional>
#include <string>

#include "files/file_layer.hpp"
#include "grid/screen.hpp"
#include "platform/platform.hpp"

namespace zolm {

struct WebPlatform final : Platform {
    KeyEvent wait_key(const Screen& screen) override;
    KeyEvent wait_new_key(const Screen& screen) override;
    LocalTime local_time() override;

    // What a key wait does when the page is hidden or goes (reloaded,
    // closed): store the run under way, and wait on for the next key.
    std::function<void()> store_run;

    // Done once, at the first key wait, after its screen is shown: the
    // first screen needs no file, so it is drawn while the storage opens.
    std::function<void()> before_first_key;
};

// The file layer over the page's storage: the POSIX layer of the in-memory
// file system, with a file stored for good before it replaces another.
struct WebFileLayer final : FileLayer {
    int inspect(const std::string& name, FileFacts& facts) override;
    int create_new(const std::string& target, const FileFacts& replaced, FileHandle& file,
                   std::string& made) override;
    int open_read(const std::string& name, FileHandle& file) override;
    int write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) override;
    int read(FileHandle file, char* data, std::size_t size, std::size_t& got) override;
    int skip_hole(FileHandle file, unsigned long long& skipped) override;
    int sync(FileHandle file) override;
    int close(FileHandle file) override;
    int replace(const std::string& from, const std::string& to) override;
    int remove(const std::string& name) override;
    int append(const std::string& name, std::string_view header, std::string_view line,
               std::string& written, std::size_t& stored) override;
    int locate(const std::string& name, bool follow, FilePlace& place) override;
    int list(const std::string& folder, std::vector<std::string>& names) override;
    int resolve(const std::string& folder, std::string& full) override;

    bool refused = false;  // the page got no persistent storage
};

// The grid as the page takes it: three bytes a cell, row by row (its
// character, foreground and background); valid until the next call.
const unsigned char* web_cells(const Screen& screen);

// Hand the page the names of the files: the history, the results file and
// a pupil's downloaded history; the page reads and offers no file before.
void web_page_names();

// Hand the page the code page 437 glyph of every byte and the 16 text
// colours, and wait until its font is ready to draw them.
void web_page_start();

// Fill the storage folder from the page's storage and make it the current
// directory; false when the browser refuses the storage (the files then
// live in memory only, and writing them fails as on a write-protected
// medium).
bool web_storage_open();

}  // namespace zolm
