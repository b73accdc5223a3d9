/*
 * Keeps files in memory and wraps a file layer so that chosen calls fail, stop short, throw or
 * kill the process. MemoryFiles maps names to contents and handles to a name and read offset, so
 * an open handle finds its content by name at each call. FaultFileLayer takes its platform calls
 * through fault_enter, which counts them and picks the injected error, before handing them to the
 * inner layer. Errors are returned as errno values, with 0 for success.
 */
#include "harness/fault_file_layer.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/interrupt.hpp"

namespace zolm::test {

void MemoryFiles::put(const std::string& name, std::string bytes) {
    // The empty generator marks the file as one with stored bytes; an earlier file of that name is
    // replaced whole.
    files_[name] = File{std::move(bytes), 0, {}, 0, 0};
}

void MemoryFiles::generate(const std::string& name, std::size_t size,
                           std::function<char(std::size_t)> byte_at, std::size_t hole,
                           std::size_t hole_end) {
    // The content is computed from the offset when read, so a huge file takes no memory. The end
    // of the hole is cut to the size: with size 100, a hole from 40 to 200 ends at 100, and
    // skipping it cannot pass the end of the file.
    files_[name] = File{{}, size, std::move(byte_at), hole, std::min(hole_end, size)};
}

std::string MemoryFiles::bytes(const std::string& name) const {
    const auto it = files_.find(name);
    // A missing file and a generated one both give an empty string, as the latter stores no bytes.
    return it == files_.end() ? std::string() : it->second.bytes;
}

int MemoryFiles::inspect(const std::string& name, FileFacts& facts) {
    // A missing name is no error here: the call returns 0 and the facts keep their initial values.
    facts = FileFacts{};
    if (files_.count(name) != 0) {
        facts.kind = FileKind::regular;
        facts.mode = 0644;
    }
    return 0;
}

int MemoryFiles::create_new(const std::string& target, const FileFacts&, FileHandle& file,
                            std::string& made) {
    file = next_handle_++;
    // The handle number makes the name unique: target a.txt with handle 5 gives .a.txt.5. The
    // entry stays under that name until replace moves it.
    made = "." + target + "." + std::to_string(file);
    files_[made] = File{};
    open_[file] = OpenFile{made, 0};
    return 0;
}

int MemoryFiles::open_read(const std::string& name, FileHandle& file) {
    if (files_.count(name) == 0) return ENOENT;
    file = next_handle_++;
    open_[file] = OpenFile{name, 0};
    return 0;
}

int MemoryFiles::write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) {
    stored = 0;
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    File& f = files_[it->second.name];
    // Generated files have no stored bytes to add to, so they act as if on a read-only medium.
    if (f.byte_at) return EROFS;
    // Writing adds at the end and leaves the handle's offset alone, which only read and skip_hole
    // move.
    f.bytes.append(data, size);
    stored = size;
    return 0;
}

int MemoryFiles::read(FileHandle file, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    const File& f = files_[it->second.name];
    std::size_t& offset = it->second.offset;
    const std::size_t length = f.byte_at ? f.size : f.bytes.size();
    // Limiting the offset to the length keeps the unsigned subtraction from wrapping when the file
    // has become shorter since it was opened. With length 10 and offset 8, a request for 4 gets 2;
    // at offset 10 or beyond it gets 0, the sign of the end.
    got = std::min(size, length - std::min(offset, length));
    if (f.byte_at) {
        for (std::size_t i = 0; i < got; ++i) data[i] = f.byte_at(offset + i);
    } else if (got != 0) {
        std::memcpy(data, f.bytes.data() + offset, got);
    }
    offset += got;
    return 0;
}

int MemoryFiles::skip_hole(FileHandle file, unsigned long long& skipped) {
    skipped = 0;
    const auto it = open_.find(file);
    if (it == open_.end()) return EBADF;
    const File& f = files_[it->second.name];
    std::size_t& offset = it->second.offset;
    // The hole includes its start but not its end. With a hole from 40 to 100, offset 45 skips 55
    // and moves to 100, while offset 100 skips nothing. A file made by put has the hole 0 to 0,
    // which matches no offset.
    if (offset >= f.hole && offset < f.hole_end) {
        skipped = f.hole_end - offset;
        offset = f.hole_end;
    }
    return 0;
}

// Memory has nothing to flush, so only the handle is checked.
int MemoryFiles::sync(FileHandle file) { return open_.count(file) != 0 ? 0 : EBADF; }

// The handle is gone after the first close, so a second one gets EBADF.
int MemoryFiles::close(FileHandle file) { return open_.erase(file) != 0 ? 0 : EBADF; }

int MemoryFiles::replace(const std::string& from, const std::string& to) {
    const auto it = files_.find(from);
    if (it == files_.end()) return ENOENT;
    // The content is taken out before the old entry is erased and stored afterwards, so even a
    // move onto the same name keeps it. A file already at the new name is overwritten.
    File moved = std::move(it->second);
    files_.erase(it);
    files_[to] = std::move(moved);
    return 0;
}

int MemoryFiles::remove(const std::string& name) { return files_.erase(name) != 0 ? 0 : ENOENT; }

int MemoryFiles::append(const std::string& name, std::string_view header, std::string_view line,
                        std::string& written, std::size_t& stored) {
    stored = 0;
    // A missing file is created here and then takes the path of an empty one.
    File& f = files_[name];
    if (f.byte_at) return EROFS;
    const std::string first = std::string(header) + "\n";
    if (f.bytes.empty()) {
        written = first + std::string(line);
    } else if (f.bytes.compare(0, first.size(), first) != 0 &&
               f.bytes.compare(0, header.size() + 2, std::string(header) + "\r\n") != 0) {
        written.clear();
        return EILSEQ;
    } else {
        // A last line left without its newline is ended first, so that the new line does not run
        // into it. The file cannot be empty here, so back() has a character to look at.
        written = (f.bytes.back() == '\n' ? "" : "\n") + std::string(line);
    }
    f.bytes += written;
    stored = written.size();
    return 0;
}

int MemoryFiles::locate(const std::string& name, bool, FilePlace& place) {
    place = FilePlace{};
    // Folders are not stored; one exists as long as some file name starts with it and a slash.
    // With d/x stored, d is a directory.
    const std::string below = name + "/";
    if (files_.count(name) != 0) {
        place.kind = FileKind::regular;
    } else if (const auto it = files_.lower_bound(below);
               it != files_.end() && it->first.starts_with(below)) {
        place.kind = FileKind::directory;
    } else {
        return ENOENT;
    }
    // The node is derived from the name alone, so asking twice for one name gives the same node.
    place.node = std::hash<std::string>{}(name);
    return 0;
}

int MemoryFiles::list(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    const std::string prefix = folder + "/";
    for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix);
         ++it) {
        // Only the part up to the next slash is kept: in folder d, d/a/1 gives a. Without a
        // further slash the length comes out huge and substr stops at the end of the name.
        const std::string name =
            it->first.substr(prefix.size(), it->first.find('/', prefix.size()) - prefix.size());
        // The map is sorted, so files of one subfolder stand together and comparing with the last
        // name is enough to list it once.
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    // With nothing below it, the name is either unknown or a plain file, and the two cases get
    // different errors.
    if (names.empty() && files_.count(folder) == 0) return ENOENT;
    return names.empty() ? ENOTDIR : 0;
}

int MemoryFiles::resolve(const std::string& folder, std::string& full) {
    full = folder;
    return 0;
}

int FaultFileLayer::fault_enter(FileCall call) {
    // Counting comes first, so call numbers start at 1 and failed calls count too. Then the order
    // is kill, the numbered fault, the one-time fault and the lasting one; a numbered fault leaves
    // a waiting one-time fault for a later call.
    const long long number = ++calls_[static_cast<std::size_t>(call)];
    // SIGKILL cannot be caught, so the process ends before the call reaches the inner layer, with
    // no destructor or cleanup run.
    if (kill_at && *kill_at == std::pair{call, number}) std::raise(SIGKILL);
    if (const auto it = fail_at.find({call, number}); it != fail_at.end()) return it->second;
    if (const auto it = fail_next.find(call); it != fail_next.end()) {
        const int error = it->second;
        fail_next.erase(it);
        return error;
    }
    const auto every = fail_every.find(call);
    return every == fail_every.end() ? 0 : every->second;
}

int FaultFileLayer::inspect(const std::string& name, FileFacts& facts) {
    if (const int error = fault_enter(FileCall::inspect)) return error;
    return inner.inspect(name, facts);
}

int FaultFileLayer::create_new(const std::string& target, const FileFacts& replaced,
                               FileHandle& file, std::string& new_name) {
    if (const int error = fault_enter(FileCall::create_new)) return error;
    const int error = inner.create_new(target, replaced, file, new_name);
    // The name is recorded only on success, so a failed creation leaves the previous one in place.
    if (error == 0) made = new_name;
    return error;
}

int FaultFileLayer::open_read(const std::string& name, FileHandle& file) {
    if (const int error = fault_enter(FileCall::open_read)) return error;
    return inner.open_read(name, file);
}

int FaultFileLayer::write(FileHandle file, const char* data, std::size_t size,
                          std::size_t& stored) {
    // Both records hold what the caller asked for, taken before a fault or limit can shorten it.
    write_sizes.push_back(size);
    bytes_written += static_cast<long long>(size);
    stored = 0;
    // The flag is cleared before throwing so that a later write, such as one during cleanup, goes
    // through. This write is not counted in the calls, as fault_enter has not run yet.
    if (write_throws) {
        write_throws = false;
        throw FaultThrown{};
    }
    if (const int error = fault_enter(FileCall::write)) return error;
    // A medium that fills up: with 4 left, a write of 10 stores 4 and reports ENOSPC. The error
    // comes even if everything fitted, and the reset lets later writes succeed.
    if (full_after) {
        const int error = inner.write(file, data, std::min(size, *full_after), stored);
        full_after.reset();
        return error != 0 ? error : ENOSPC;
    }
    // Unlike the full medium, this is a short write without an error: the caller sees it only in
    // the stored count and must send the rest itself.
    if (write_limit && size > *write_limit) size = *write_limit;
    return inner.write(file, data, size, stored);
}

int FaultFileLayer::read(FileHandle file, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    // The exchange clears the signal, so it is noted for one read only, and that read then carries
    // on as usual.
    if (read_signal != 0) interrupt_note(std::exchange(read_signal, 0));
    if (const int error = fault_enter(FileCall::read)) return error;
    return inner.read(file, data, size, got);
}

int FaultFileLayer::skip_hole(FileHandle file, unsigned long long& skipped) {
    skipped = 0;
    if (const int error = fault_enter(FileCall::skip_hole)) return error;
    return inner.skip_hole(file, skipped);
}

int FaultFileLayer::sync(FileHandle file) {
    if (const int error = fault_enter(FileCall::sync)) return error;
    return inner.sync(file);
}

// A failing close still releases the file, as the platform's does.
int FaultFileLayer::close(FileHandle file) {
    const int error = fault_enter(FileCall::close);
    // The inner close runs even when a fault is injected, and the injected error is the one
    // reported.
    const int inner_error = inner.close(file);
    return error != 0 ? error : inner_error;
}

int FaultFileLayer::replace(const std::string& from, const std::string& to) {
    if (const int error = fault_enter(FileCall::replace)) return error;
    return inner.replace(from, to);
}

int FaultFileLayer::remove(const std::string& name) {
    if (const int error = fault_enter(FileCall::remove)) return error;
    return inner.remove(name);
}

int FaultFileLayer::append(const std::string& name, std::string_view header, std::string_view line,
                           std::string& written, std::size_t& stored) {
    written.clear();
    stored = 0;
    if (const int error = fault_enter(FileCall::append)) return error;
    if (!write_limit || line.size() <= *write_limit)
        return inner.append(name, header, line, written, stored);
    const int error = inner.append(name, header, line.substr(0, *write_limit), written, stored);
    // The text cut off is added back, so written holds the full text meant for the file while
    // stored counts what went in. For a line of 10 bytes and a limit of 4 they differ by 6. The
    // limit covers the line only, not a header or newline put before it.
    written += line.substr(*write_limit);
    return error;
}

int FaultFileLayer::locate(const std::string& name, bool follow, FilePlace& place) {
    // The result is reset before the fault check, so an injected error leaves no stale place
    // behind; list and resolve do the same.
    place = FilePlace{};
    if (const int error = fault_enter(FileCall::locate)) return error;
    return inner.locate(name, follow, place);
}

int FaultFileLayer::list(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    if (const int error = fault_enter(FileCall::list)) return error;
    return inner.list(folder, names);
}

int FaultFileLayer::resolve(const std::string& folder, std::string& full) {
    full.clear();
    if (const int error = fault_enter(FileCall::resolve)) return error;
    return inner.resolve(folder, full);
}

}  // namespace zolm::test
