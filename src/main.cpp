// Program entry: the command line, then the program on the terminal.
//
// Every way out gives the terminal back before anything is printed: the
// end from the main menu (status 0), the report of an unhandled error
// (status 1, the report on stderr), SIGINT, SIGTERM and SIGHUP (128 plus
// the signal) and any failure that escapes the program (status 1).
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "console/terminal.hpp"
#include "control/program.hpp"
#include "files/file_layer.hpp"
#include "history/history.hpp"

namespace {

constexpr std::string_view kVersion = "ZOLM V 1.0a";

constexpr std::string_view kUsage =
    "Aufruf: zolm [--no-history]\n"
    "        zolm [--help | --version]\n"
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
    "  --no-history keinen Verlauf schreiben\n"
    "  --help       diese Hilfe zeigen\n"
    "  --version    die Version zeigen\n";

// `text` for the locale: as it is under UTF-8, else with its umlauts and ß
// spelled out in ASCII.
std::string main_for_locale(std::string_view text) {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return std::string(text);
    static constexpr std::string_view kSpelled[][2] = {
        {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"}, {"Ü", "Ue"}, {"ß", "ss"}};
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& pair : kSpelled) {
            if (text.substr(at, pair[0].size()) == pair[0]) {
                out += pair[1];
                at += pair[0].size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

// Print `text` on `stream`.
void main_print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Run the program on the terminal, keeping the answers in `history` when
// it is not null; the exit status.
int main_run(zolm::History* history) {
    zolm::Terminal terminal;
    try {
        zolm::terminal_start(terminal);
    } catch (const zolm::TerminalError& e) {
        std::fprintf(stderr, "zolm: %s\n", e.what());
        return 2;
    }
    try {
        auto program = std::make_unique<zolm::Program>(terminal, zolm::posix_file_layer());
        program->history = history;
        const zolm::ProgramEnd end = zolm::program_run(*program);
        zolm::terminal_stop(terminal);
        if (!end.report.empty()) main_print(stderr, end.report + "\n");
        return end.status;
    } catch (const zolm::Signalled& s) {
        zolm::terminal_stop(terminal);
        return 128 + s.signal;
    } catch (const std::exception& e) {
        zolm::terminal_stop(terminal);
        std::fprintf(stderr, "zolm: unexpected failure: %s\n", e.what());
        return 1;
    } catch (...) {
        zolm::terminal_stop(terminal);
        std::fprintf(stderr, "zolm: unexpected failure\n");
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    zolm::History history;
    bool keep_history = true;
    if (argc == 2 && std::string_view(argv[1]) == "--no-history") {
        keep_history = false;
    } else if (argc > 1) {
        const std::string_view arg = argv[1];
        if (argc == 2 && arg == "--help") {
            main_print(stdout, main_for_locale(kUsage));
            return 0;
        }
        if (argc == 2 && arg == "--version") {
            main_print(stdout, std::string(kVersion) + "\n");
            return 0;
        }
        if (argc > 2) {
            main_print(stderr, "zolm: zu viele Argumente\n\n");
        } else {
            main_print(stderr, "zolm: unbekanntes Argument '" + std::string(arg) + "'\n\n");
        }
        main_print(stderr, main_for_locale(kUsage));
        return 2;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        main_print(stderr,
                   main_for_locale(
                       "zolm: Standardeingabe und Standardausgabe müssen ein Terminal sein\n"));
        return 2;
    }
    const int status = main_run(keep_history ? &history : nullptr);
    if (const std::string lost = zolm::history_report(history); !lost.empty())
        main_print(stderr, main_for_locale(lost + "\n"));
    return status;
}
