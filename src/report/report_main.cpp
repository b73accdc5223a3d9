// zolm-report: the teacher's view of the answer histories.
//
//   zolm-report [--html FILE | --uebungsblatt FILE] [--titel TEXT] PATH...
//
// Exit status 0 when every input was read, 1 when some could not be or the
// report could not be written (each told on stderr), 2 for a usage error.
// Whatever comes from a name or a file passes report_printable on its way
// to the terminal.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_layer.hpp"
#include "report/report_format.hpp"
#include "report/report_output.hpp"
#include "report/report_paths.hpp"
#include "report/report_sheet.hpp"
#include "text/error_reason.hpp"
#include "text/locale_text.hpp"

namespace {

// Turns the command line into one run of the report and its outcome into an exit status. The
// arguments are parsed first, then the output file is checked against the inputs, and only then
// are pupils read. The report arrives piece by piece in a callback, which prints to standard
// output or adds to the page file. Printing goes through `print`, which keeps the first write
// failure in `g_stdout_error`, and `finish` flushes and turns such a failure into status 1.
constexpr std::string_view kVersion = "zolm-report (ZOLM V 1.0a)";

constexpr std::string_view kUsage =
    "Aufruf: zolm-report [--html DATEI | --uebungsblatt DATEI] [--titel TEXT] PFAD...\n"
    "        zolm-report [-h | --help | -V | --version]\n"
    "\n"
    "Zeigt, welche Aufgaben des kleinen Einmaleins ein Kind sicher kann,\n"
    "welche langsam gehen und welche immer wieder falsch sind: aus dem\n"
    "Verlauf ZOLM-VERLAUF.CSV, den zolm bei jeder Antwort ergänzt.\n"
    "\n"
    "Ein PFAD ist der Ordner eines Kindes (mit ZOLM-VERLAUF.CSV, sonst\n"
    "ZOLM.TXT), eine dieser Dateien oder ein Klassenordner mit einem Ordner\n"
    "je Kind. Das Kind heißt wie der Ordner, der die Datei enthält, oder\n"
    "wie im Namen eines Verlaufs aus der Seite: ZOLM-VERLAUF-Anna.CSV. Die\n"
    "Dateien eines Namens sind ein Kind. Bei mehreren Kindern steht eine\n"
    "Klassenübersicht vorn.\n"
    "\n"
    "  --html DATEI  den Bericht als eine HTML-Seite in DATEI schreiben\n"
    "  --uebungsblatt DATEI\n"
    "                je Kind ein Übungsblatt für zu Hause (eine A4-Seite) als\n"
    "                HTML-Seite in DATEI schreiben, zum Drucken im Browser\n"
    "  --titel TEXT  die Überschrift des Berichts, etwa \"Klasse 3b\"\n"
    "  -h, --help    diese Hilfe zeigen\n"
    "  -V, --version die Version zeigen\n"
    "\n"
    "Status: 0, wenn alles gelesen und der Bericht geschrieben wurde; 1, wenn\n"
    "etwas nicht (ganz) gelesen oder der Bericht nicht geschrieben werden\n"
    "konnte; 2 bei falschem Aufruf.\n";

// Set in `main` after `setlocale` and before the first output; `print` picks the encoding by it.
bool g_utf8 = false;
int g_stdout_error = 0;  // the first reason writing standard output failed

// Print `text` (UTF-8) on `stream` for the locale.
void print(std::FILE* stream, const std::string& text) {
    const std::string out = zolm::report::report_for_locale(text, g_utf8);
    // Cleared so that an older error is not taken for the reason of this write; if it is still 0
    // after a failure, EIO stands in.
    errno = 0;
    // A failed write to standard error is not recorded, and a later failure on standard output
    // does not replace the first reason.
    if (std::fwrite(out.data(), 1, out.size(), stream) != out.size() && stream == stdout &&
        g_stdout_error == 0)
        g_stdout_error = errno != 0 ? errno : EIO;
}

// Tell `text` (one line, made of names and files too) on standard error.
void tell(const std::string& text) { print(stderr, zolm::report::report_printable(text) + "\n"); }

// A usage error: the message, the usage, status 2.
int usage_error(const std::string& message) {
    tell("zolm-report: " + message);
    // Goes to `print` directly, because `tell` is meant for a single line.
    print(stderr, "\n" + std::string(kUsage));
    return 2;
}

// `status`, once all of standard output is written; else 1 with the reason.
int finish(int status) {
    errno = 0;
    // Standard output is buffered, so a full disk may show only at this flush. A reason already
    // kept by `print` wins.
    if (std::fflush(stdout) != 0 && g_stdout_error == 0) g_stdout_error = errno != 0 ? errno : EIO;
    if (g_stdout_error == 0) return status;
    tell("zolm-report: der Bericht konnte nicht ausgegeben werden: " +
         zolm::error_reason(g_stdout_error));
    return 1;
}

// True when stdout is a terminal that shows colours.
bool stdout_colour() {
    // Output sent to a file or a pipe gets the plain text form.
    if (!isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// The day the report is made: the local date of the clock.
zolm::learning::Day today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the clock's time cannot be converted, the report is dated 1 January 1970 instead of
    // failing.
    if (localtime_r(&now, &local) == nullptr) return zolm::learning::day_of(1970, 1, 1);
    // `tm_year` counts from 1900 and `tm_mon` from 0: 5 March 2024 comes as 124, 2, 5 and becomes
    // 2024, 3, 5.
    return zolm::learning::day_of(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before `locale_is_utf8`: without it the program stays in the "C" locale whatever
    // the environment says.
    std::setlocale(LC_ALL, "");
    g_utf8 = zolm::locale_is_utf8();
    std::vector<std::string> paths;
    // The file named by `--html` or `--uebungsblatt`; empty means the report goes to standard
    // output, so both options refuse an empty name.
    std::string html;
    std::string title;
    bool sheet = false;  // the page `html` is the practice sheets
    // Turned off by "--", after which an argument such as "-x" is taken as a path.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool help = arg == "--help" || arg == "-h";
        if (options && (help || arg == "--version" || arg == "-V")) {
            // Help and version must stand alone: `argc` is 2 for the program name and the option.
            if (argc != 2) return usage_error("zu viele Argumente");
            print(stdout, help ? std::string(kUsage) : std::string(kVersion) + "\n");
            return finish(0);
        }
        // Catches `--html` after `--uebungsblatt`; the opposite order is caught below by `html`
        // being set already.
        if (options && (arg == "--html" || arg.starts_with("--html=")) && sheet)
            return usage_error("--html und --uebungsblatt gehen nicht zusammen");
        if (options && arg == "--html") {
            if (i + 1 >= argc) return usage_error("--html braucht einen Dateinamen");
            // Takes the next argument whatever it looks like and moves `i` past it, so the loop
            // does not see it again.
            html = argv[++i];
            if (html.empty()) return usage_error("--html braucht einen Dateinamen");
        } else if (options && arg.substr(0, 7) == "--html=") {
            html = std::string(arg.substr(7));
            if (html.empty()) return usage_error("--html braucht einen Dateinamen");
        } else if (options && (arg == "--uebungsblatt" || arg.starts_with("--uebungsblatt="))) {
            if (!html.empty()) return usage_error("--html und --uebungsblatt gehen nicht zusammen");
            if (arg == "--uebungsblatt" && i + 1 >= argc)
                return usage_error("--uebungsblatt braucht einen Dateinamen");
            // "--uebungsblatt=" has 15 characters, so "--uebungsblatt=a.html" gives "a.html". The
            // check above makes `++i` stay within `argv`.
            html = arg == "--uebungsblatt" ? argv[++i] : std::string(arg.substr(15));
            if (html.empty()) return usage_error("--uebungsblatt braucht einen Dateinamen");
            sheet = true;
        } else if (options && arg == "--titel") {
            if (i + 1 >= argc) return usage_error("--titel braucht einen Text");
            title = argv[++i];
        } else if (options && arg.substr(0, 8) == "--titel=") {
            // An empty text is accepted and equals giving no title.
            title = std::string(arg.substr(8));
        } else if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here, as its size is 1; it is taken as a path.
            return usage_error("unbekanntes Argument '" + std::string(arg) + "'");
        } else {
            paths.emplace_back(arg);
        }
    }
    zolm::FileLayer& files = zolm::posix_file_layer();
    // `--html *` in a pupil's folder names the pupil's own file.
    if (!html.empty()) {
        // Waits for the end of the loop because paths may follow the option, and comes before
        // anything is read or written.
        if (const zolm::Status refused = zolm::report::report_output_refused(files, html, paths);
            !refused.ok())
            return usage_error(refused.reason);
    }
    if (paths.empty()) return usage_error("kein PFAD angegeben");
    const zolm::report::ReportContext at{today(), title};
    std::vector<std::string> messages;
    zolm::report::ReportMade made;
    if (html.empty()) {
        const zolm::report::ReportForm form = stdout_colour()
                                                  ? zolm::report::ReportForm::text_colour
                                                  : zolm::report::ReportForm::text;
        // The report waits until every input is read, so that what is told
        // of the inputs comes before it.
        made = zolm::report::report_make(
            files, paths, form, at,
            [&messages](std::string_view piece) {
                // The first piece brings out the messages gathered so far; clearing them keeps
                // later pieces and the loop after `report_make` from telling them again.
                for (const std::string& m : messages) tell(m);
                messages.clear();
                print(stdout, std::string(piece));
            },
            messages);
        // Tells what was added after the last piece, or everything if no piece came.
        for (const std::string& m : messages) tell(m);
        if (made.pupils == 0) {
            tell("zolm-report: nichts zu berichten");
            return 1;
        }
        if (!made.whole) {
            tell("zolm-report: der Bericht konnte nicht vollständig ausgegeben werden");
            // The status is 1 either way; `finish` still flushes and tells a write error.
            return finish(1);
        }
        return finish(made.all ? 0 : 1);
    }
    zolm::report::ReportFile page;
    zolm::Status failed;
    bool started = false;
    const auto write = [&](std::string_view piece) {
        // The file is started by the first piece, so a run that yields none does not start it. A
        // failed start is not tried again, and the pieces after it are dropped.
        if (!started) failed = zolm::report::report_file_start(files, html, page);
        started = true;
        if (failed.ok()) zolm::report::report_file_add(page, piece);
    };
    made = sheet ? zolm::report::sheet_make(files, paths, at, write, messages)
                 : zolm::report::report_make(files, paths, zolm::report::ReportForm::html, at,
                                             write, messages);
    for (const std::string& m : messages) tell(m);
    if (made.pupils == 0) {
        tell("zolm-report: nichts zu berichten");
        return 1;
    }
    // Skipped after a failed start, which keeps the first reason. `made.whole` tells the ending
    // whether the page is complete.
    if (failed.ok()) failed = zolm::report::report_file_end(page, made.whole);
    // An incomplete page counts as a failure even when ending the file went well.
    if (failed.ok() && !made.whole)
        failed = zolm::status_failed(EIO, "der Bericht war nicht mehr ganz zu lesen");
    if (!failed.ok()) {
        tell("zolm-report: " + html + ": kann nicht geschrieben werden: " + failed.reason);
        return 1;
    }
    const std::string count = made.pupils == 1 ? "1 Kind" : std::to_string(made.pupils) + " Kinder";
    print(stdout, (sheet ? "Übungsblätter für " : "Bericht über ") + count + " in " +
                      zolm::report::report_printable(html) + " geschrieben.\n");
    // The page is written, yet an input not fully read still gives 1, as does a failure to print
    // the line above.
    return finish(made.all ? 0 : 1);
}
