// The file layer: the few platform file operations the text file channel
// is built on. Each operation answers 0 when it succeeded, or the platform's
// errno value that tells why it failed; the channel alone decides which
// error number a failure becomes, since that depends on the operation.
//
// Beyond the plain errno values, a name whose directory part does not exist
// gives ENOTDIR, so that a missing file (ENOENT) is never confused with a
// missing directory; and an open for reading refuses a directory with EISDIR
// and anything else that is not a regular file (a FIFO, a device, a socket)
// with EPERM, without ever waiting on it.
//
// A file is written by creating a new one beside it, writing and syncing
// that, and putting it in place of the old name in one step; until then the
// old file is untouched. Only where the folder refuses a new file for lack
// of rights may a layer give the old file itself, to be written in place.
//
// A file of lines that only ever grows (the answer history) is never
// rewritten: each line is appended at its end in one write.
//
// A tool that reads pupils' folders (the teacher's report) finds its files
// through the layer too: what a name leads to, what a folder holds, and a
// folder's full name. These give the errno as the system gives it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zolm {

// The layer's handle of an open file.
using FileHandle = int;

// What a name stands for on the medium: a symbolic link is a link, unless
// the call follows it (locate).
enum class FileKind { missing, regular, link, directory, other };

struct FileFacts {
    FileKind kind = FileKind::missing;
    unsigned mode = 0;  // permission bits of a regular file
    unsigned owner = 0;
    unsigned group = 0;
};

// Where a name leads: what it is and which file on which medium, so that
// two names of one file or folder give the same `device` and `node`.
struct FilePlace {
    FileKind kind = FileKind::missing;
    unsigned long long device = 0;
    unsigned long long node = 0;
};

struct FileLayer {
    virtual ~FileLayer() = default;

    // What `name` itself is; a missing name is no failure. For a regular
    // file that we may not write, fails with the errno that writing it would
    // meet (EACCES, EROFS).
    virtual int inspect(const std::string& name, FileFacts& facts) = 0;

    // Create a new file for writing beside `target`, under a hidden name of
    // its own that no other file has (`made`), never through a link. It gets
    // the access rights (permission bits, ACL and, where allowed, owner and
    // group) of `replaced` when that is a regular file, else 0666 less the
    // umask. When the folder refuses a new file for lack of rights (EACCES,
    // EPERM) and `replaced` is a regular file we may write, the layer may
    // open `target` itself instead, to be written from its start: `made` is
    // then `target`, the sync cuts it to what was written, and it is neither
    // replaced nor removed. Fails with EEXIST when every hidden name is taken.
    virtual int create_new(const std::string& target, const FileFacts& replaced, FileHandle& file,
                           std::string& made) = 0;

    // Open the existing regular file `name` for reading only.
    virtual int open_read(const std::string& name, FileHandle& file) = 0;

    // Write `size` bytes; `stored` is how many reached the file, also on failure.
    virtual int write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) = 0;

    // Read up to `size` bytes; `got` is 0 at the end of the file.
    virtual int read(FileHandle file, char* data, std::size_t size, std::size_t& got) = 0;

    // Move the read position of `file` over a hole there, a stretch that
    // the medium keeps unwritten (a sparse file), to the next byte written
    // or the end of the file; `skipped` is how many bytes were passed: 0
    // where there is no hole, or where the medium cannot tell one.
    virtual int skip_hole(FileHandle file, unsigned long long& skipped) = 0;

    // Bring what was written to the medium.
    virtual int sync(FileHandle file) = 0;

    // Close the file; the handle is gone afterwards even when this fails.
    virtual int close(FileHandle file) = 0;

    // Put the file `from` in place of `to` in one step; a link named `to`
    // is replaced itself, its target is not touched.
    virtual int replace(const std::string& from, const std::string& to) = 0;

    // Remove the file `name`.
    virtual int remove(const std::string& name) = 0;

    // Append `line` at the end of the text file `name`, whose first line
    // must be `header` (ended by 10, or 13 10), in one write; never through
    // a link, never waiting on the file. `written` gets the bytes meant for
    // the file, `stored` how many of them reached it, also on failure; a
    // medium that takes only part of them without a reason leaves `stored`
    // short with no failure. An empty file gets the header first, and a
    // file whose last line was cut short a line end first, so that `line`
    // stays a line of its own. A missing file comes into being whole, the
    // header and `line` at once, and only while no other file has the
    // name: of two appends at the same moment one creates the file and the
    // other appends to it. Fails with ELOOP for a link, EISDIR for a
    // directory, ENXIO for anything else that is not a regular file, and
    // EILSEQ for a file whose first line is not `header`; these files are
    // left as they are.
    virtual int append(const std::string& name, std::string_view header, std::string_view line,
                       std::string& written, std::size_t& stored) = 0;

    // Where `name` leads: with `follow`, through links (a link to nothing
    // fails with ENOENT), else to the name itself (kind link for a link).
    virtual int locate(const std::string& name, bool follow, FilePlace& place) = 0;

    // The names that the folder `folder` holds, "." and ".." left out, in
    // no particular order.
    virtual int list(const std::string& folder, std::vector<std::string>& names) = 0;

    // The full name of the folder `folder`, its links resolved.
    virtual int resolve(const std::string& folder, std::string& full) = 0;
};

// The layer over the POSIX file calls.
FileLayer& posix_file_layer();

// The short tag of this machine in the hidden names of new files (eight
// hexadecimal digits from its host name), so that a folder shared between
// machines tells whose a hidden file is: only this machine's, and those of
// older versions that name none, are taken as left-overs.
const std::string& file_host_tag();

}  // namespace zolm
