// Program entry: the command line, then the program on the terminal.
//
// Every way out gives the terminal back before anything is printed: the
// end from the main menu (status 0), the report of an unhandled error
// (status 1, the report on stderr), SIGINT, SIGTERM, SIGHUP and SIGQUIT
// (128 plus the signal, a drill run saved first) and any failure that escapes the program (status
// 1).
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.hpp"
#include "control/practice.hpp"
#include "control/program.hpp"
#include "files/file_layer.hpp"
#include "history/history.hpp"
#include "terminal/terminal.hpp"
#include "text/locale_text.hpp"

namespace {

constexpr std::string_view kVersion = "ZOLM V 1.0a";
constexpr std::size_t kMessageWidth = 79;

constexpr std::string_view kUsage =
    "Aufruf: zolm [--no-history] [--ueben [--runde=N] [--reihen=LISTE]\n"
    "                                      [--nur-malnehmen]]\n"
    "        zolm [-h | --help | -V | --version]\n"
    "\n"
    "ZOLM übt das kleine Einmaleins und die passenden Teilungsaufgaben im\n"
    "Zahlenraum bis 100. Es läuft im ganzen Terminal (mindestens 80 x 25\n"
    "Zeichen) und wird nur mit der Tastatur bedient:\n"
    "\n"
    "  0 1 2 E      im Hauptmenü: Info, Malnehmen, Teilen, Ergebnis ansehen\n"
    "  1 bis 4      im Untermenü: den Aufgabenbereich wählen\n"
    "  Ziffern      die Antwort (obere Tastenreihe oder Ziffernblock)\n"
    "  Eingabe      Antwort vorzeitig beenden, weiter zur nächsten Aufgabe\n"
    "  Rücktaste    die getippte Ziffer löschen\n"
    "  ESC          zurück ins Hauptmenü; im Hauptmenü Programmende\n"
    "\n"
    "Die Ergebnisse des letzten Laufs stehen in der Datei ZOLM.TXT im\n"
    "aktuellen Verzeichnis. Jede Antwort wird außerdem sofort als eine Zeile\n"
    "an die Datei ZOLM-VERLAUF.CSV im selben Verzeichnis angehängt (Lauf,\n"
    "Reihe, Versuch, Aufgabe, Antwort, richtig, Millisekunden); zolm-report\n"
    "wertet sie aus.\n"
    "\n"
    "Mit --ueben bietet das Hauptmenü unter der Taste 3 eine Übungsrunde an,\n"
    "aus dem Verlauf zusammengestellt: zuerst Aufgaben, die noch nicht dran\n"
    "waren, dann die zur Wiederholung fälligen, jede einmal; das Teilen kommt\n"
    "dazu, wenn das Malnehmen sitzt.\n"
    "\n"
    "  --no-history     keinen Verlauf schreiben\n"
    "  --ueben          im Hauptmenü die Übungsrunde anbieten (Taste 3)\n"
    "  --runde=N        Aufgaben einer Übungsrunde, 10 bis 40 (sonst 20)\n"
    "  --reihen=LISTE   nur diese Reihen üben, z. B. 6-9 oder 2,5,9\n"
    "  --nur-malnehmen  in Übungsrunden kein Teilen\n"
    "  -h, --help       diese Hilfe zeigen\n"
    "  -V, --version    die Version zeigen\n";

// Print `text` on `stream` as it is.
void main_print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Print the message `utf8` on standard error, spelled for the locale and
// broken at blanks into lines that a terminal of 80 columns does not wrap.
void main_message(std::string_view utf8) {
    for (const std::string& line : zolm::text_wrap(zolm::locale_text(utf8), kMessageWidth)) {
        main_print(stderr, line + "\n");
    }
}

// What the command line asks for.
struct Arguments {
    bool keep_history = true;
    zolm::PracticeOption practice;
};

// What is wrong with the options of a start, as a failed status.
zolm::Status main_wrong(std::string why) {
    return zolm::status_failed(zolm::kStatusMalformed, std::move(why));
}

// The options of a start, each taken at most once, or what is wrong with
// them.
zolm::StatusOr<Arguments> main_options(int argc, char** argv) {
    Arguments a;
    constexpr std::string_view kRunde = "--runde=";
    constexpr std::string_view kReihen = "--reihen=";
    bool runde = false;
    bool reihen = false;
    bool nur_malnehmen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--no-history" && a.keep_history) {
            a.keep_history = false;
        } else if (arg == "--ueben" && !a.practice.offered) {
            a.practice.offered = true;
        } else if (arg.starts_with(kRunde) && !runde) {
            const std::optional<int> tasks = zolm::practice_tasks_parse(arg.substr(kRunde.size()));
            if (!tasks) {
                return main_wrong("--runde braucht eine Zahl von 10 bis 40, nicht '" +
                                  std::string(arg.substr(kRunde.size())) + "'");
            }
            a.practice.tasks = *tasks;
            runde = true;
        } else if (arg.starts_with(kReihen) && !reihen) {
            const std::optional<std::uint16_t> rows =
                zolm::practice_rows_parse(arg.substr(kReihen.size()));
            if (!rows) {
                return main_wrong(
                    "--reihen braucht Reihen von 2 bis 9, etwa 6-9 oder 2,5,9, nicht '" +
                    std::string(arg.substr(kReihen.size())) + "'");
            }
            a.practice.scope.rows = *rows;
            reihen = true;
        } else if (arg == "--nur-malnehmen" && !nur_malnehmen) {
            a.practice.scope.divide = false;
            nur_malnehmen = true;
        } else if (arg == "--no-history" || arg == "--ueben" || arg.starts_with(kRunde) ||
                   arg.starts_with(kReihen) || arg == "--nur-malnehmen" || arg == "--help" ||
                   arg == "-h" || arg == "--version" || arg == "-V") {
            return main_wrong("zu viele Argumente");
        } else {
            return main_wrong("unbekanntes Argument '" + std::string(arg) + "'");
        }
    }
    if (runde && !a.practice.offered) return main_wrong("--runde=N gilt nur zusammen mit --ueben");
    if (reihen && !a.practice.offered)
        return main_wrong("--reihen=LISTE gilt nur zusammen mit --ueben");
    if (nur_malnehmen && !a.practice.offered)
        return main_wrong("--nur-malnehmen gilt nur zusammen mit --ueben");
    return a;
}

// Run the program on the terminal, keeping the answers in `history` when
// it is not null and offering the practice round as `practice` says; the
// exit status.
int main_run(zolm::History* history, const zolm::PracticeOption& practice) {
    zolm::Terminal terminal;
    if (const zolm::Status refused = zolm::terminal_start(terminal); !refused.ok()) {
        main_message("zolm: " + refused.reason);
        return 2;
    }
    try {
        auto program = std::make_unique<zolm::Program>(terminal, zolm::posix_file_layer());
        program->history = history;
        program->practice = practice;
        const zolm::ProgramEnd end = zolm::program_run(*program);
        zolm::terminal_stop(terminal);
        if (!end.report.empty()) main_message(end.report);
        if (!terminal.failure.empty()) {
            main_message("zolm: unerwarteter Fehler: " + terminal.failure);
            return 1;
        }
        return end.status;
    } catch (const std::exception& e) {
        zolm::terminal_stop(terminal);
        main_message(std::string("zolm: unerwarteter Fehler: ") + e.what());
        return 1;
    } catch (...) {
        zolm::terminal_stop(terminal);
        main_message("zolm: unerwarteter Fehler");
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Past a file size limit a write fails with EFBIG, which the save
    // reports, instead of the signal killing the program mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    zolm::History history;
    const std::string_view only = argc == 2 ? argv[1] : "";
    if (only == "--help" || only == "-h") {
        main_print(stdout, zolm::locale_text(kUsage));
        return 0;
    }
    if (only == "--version" || only == "-V") {
        main_print(stdout, std::string(kVersion) + "\n");
        return 0;
    }
    const zolm::StatusOr<Arguments> options = main_options(argc, argv);
    if (!options.ok()) {
        main_message("zolm: " + options.status().reason);
        main_print(stderr, "\n" + zolm::locale_text(kUsage));
        return 2;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        main_message("zolm: Standardeingabe und Standardausgabe müssen ein Terminal sein");
        return 2;
    }
    const Arguments& arguments = options.value();
    const int status = main_run(arguments.keep_history ? &history : nullptr, arguments.practice);
    if (const std::string lost = zolm::history_report(history); !lost.empty()) main_message(lost);
    return status;
}
