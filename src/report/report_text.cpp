// The text report. Every line fits 80 columns; a grid cell is a band mark
// and the median time, so the bands read without colour too.
#include <cstdio>

#include "report/report_format.hpp"
#include "report/report_output.hpp"
#include "text/locale_text.hpp"

namespace zolm::report {

namespace {

constexpr std::size_t kWidth = 80;
constexpr std::size_t kRunsShown = 8;
constexpr std::size_t kWeakShown = 10;

// The ANSI colours of a band's cells.
const char* band_colour(Band band) {
    switch (band) {
    case Band::secure: return "\x1b[30;42m";
    case Band::almost_secure: return "\x1b[30;46m";
    case Band::slow: return "\x1b[30;43m";
    case Band::very_slow: return "\x1b[30;45m";
    case Band::unsure: return "\x1b[97;41m";
    case Band::not_practised: return "\x1b[90m";
    }
    return "";
}

constexpr const char* kReset = "\x1b[0m";
constexpr const char* kBold = "\x1b[1m";

// `text` padded with blanks (or cut) to `width` columns.
std::string pad(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && n == width) break;
        if (starts) ++n;
        out += text[i];
    }
    return out + std::string(width - n, ' ');
}

// `text` right-aligned in `width` columns.
std::string right(const std::string& text, std::size_t width) {
    const std::size_t n = text_length(text);
    return n >= width ? text : std::string(width - n, ' ') + text;
}

// Append the words of `parts` after `lead`, wrapped at 80 columns with
// `indent` blanks on continuation lines.
void wrap(std::string& out, const std::string& lead, const std::vector<std::string>& parts,
          std::size_t indent) {
    std::string line = lead;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string piece = parts[i] + (i + 1 < parts.size() ? "," : "");
        if (text_length(line) + 1 + text_length(piece) > kWidth && text_length(line) > indent) {
            out += line + "\n";
            line = std::string(indent, ' ') + piece;
        } else {
            line += (text_length(line) > 0 && line.back() != ' ' ? " " : "") + piece;
        }
    }
    out += line + "\n";
}

// "1 Antwort", "3 Antworten".
std::string count(std::uint32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct Writer {
    std::string out;
    bool colour;
};

// A heading: bold on a terminal, underlined with "=" in every case.
void heading(Writer& w, const std::string& text) {
    w.out += (w.colour ? kBold : "") + text + (w.colour ? kReset : "") + "\n";
    w.out += std::string(text_length(text), '=') + "\n";
}

// One grid cell: the band mark and the median, five columns.
std::string cell(const Writer& w, const FactAnswers& a) {
    const Band band = fact_band(a);
    std::string text =
        std::string(1, band_info(band).mark) +
        (band == Band::not_practised ? std::string(4, ' ')
                                     : right(format_cell_seconds(fact_median(a)), 4));
    if (!w.colour) return text;
    return band_colour(band) + text + kReset;
}

// A grid of one table: rows and columns 2 to 9.
void grid(Writer& w, const Pupil& p, Operation op) {
    if (op == Operation::times) {
        w.out += "Malnehmen (Zeile x Spalte), Median der letzten drei Antworten in Sekunden\n";
    } else {
        w.out += "Teilen (Zeile: geteilt durch, Spalte: Ergebnis; Zeile 6, Spalte 4 ist 24 : 6)\n";
    }
    w.out += "    ";
    for (int column = 2; column <= 9; ++column) w.out += " " + right(std::to_string(column), 5);
    w.out += "\n";
    for (int row = 2; row <= 9; ++row) {
        w.out += (op == Operation::times ? "  " : " :") + std::to_string(row) + " ";
        for (int column = 2; column <= 9; ++column) {
            const Fact f = op == Operation::times
                               ? Fact{op, std::min(row, column), std::max(row, column)}
                               : Fact{op, row, column};
            w.out += " " + cell(w, pupil_fact(p, f));
        }
        while (!w.colour && w.out.back() == ' ') w.out.pop_back();
        w.out += "\n";
    }
}

// The legend of the bands.
void legend(Writer& w) {
    std::vector<std::string> parts;
    for (const BandInfo& b : kBands) {
        std::string limit;
        if (b.band == Band::secure) limit = " bis 2 s";
        if (b.band == Band::almost_secure) limit = " bis 3 s";
        if (b.band == Band::slow) limit = " bis 6 s";
        if (b.band == Band::very_slow) limit = " über 6 s";
        if (b.band == Band::unsure) limit = " (falsch unter den letzten drei)";
        std::string mark = w.colour ? band_colour(b.band) : "";
        mark += b.mark;
        if (w.colour) mark += kReset;
        mark += " ";
        mark += b.name;
        parts.push_back(mark + limit);
    }
    // Colour escapes take no columns; wrap by the plain text.
    std::string line = "Legende:";
    std::size_t used = text_length(line);
    for (const std::string& part : parts) {
        std::size_t plain = 0;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (part[i] == '\x1b') {
                while (i < part.size() && part[i] != 'm') ++i;
                continue;
            }
            if ((static_cast<unsigned char>(part[i]) & 0xC0) != 0x80) ++plain;
        }
        if (used + 2 + plain > kWidth) {
            w.out += line + "\n";
            line = "        ";
            used = line.size();
        }
        line += "  " + part;
        used += 2 + plain;
    }
    w.out += line + "\n";
}

// One pupil: grids, facts to practise, runs and trend.
void pupil_section(Writer& w, const Pupil& p) {
    heading(w, report_printable(p.name));
    w.out += "Quelle: " + report_printable(p.source) + "\n";
    if (p.results_only) w.out += "nur letzter Lauf, ohne richtig/falsch\n";
    w.out += "\n";
    grid(w, p, Operation::times);
    w.out += "\n";
    grid(w, p, Operation::divide);
    legend(w);
    w.out += "\n";

    const std::vector<FactView> weak = pupil_weakest(p);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < weak.size() && i < kWeakShown; ++i)
        names.push_back(format_weak(weak[i]));
    if (names.empty())
        names.emplace_back(pupil_run_count(p) == 0 ? "noch keine Antworten"
                                                   : "nichts, alles Geübte ist sicher");
    wrap(w.out, "Als Nächstes üben:", names, 2);

    const std::uint64_t runs = pupil_run_count(p);
    w.out += "\nLäufe: " + std::to_string(runs);
    if (runs > kRunsShown) w.out += ", die letzten " + std::to_string(kRunsShown);
    w.out += "\n";
    const std::size_t from = p.runs.size() > kRunsShown ? p.runs.size() - kRunsShown : 0;
    for (std::size_t i = from; i < p.runs.size(); ++i) {
        const Run& r = p.runs[i];
        std::string line = "  " + format_start(r.start) + "  " + std::string(r.set, 2) + "  ";
        const std::string counts = r.results_mi >= 0
                                       ? count(r.answers, "Versuch", "Versuche") + ", " +
                                             std::to_string(r.right) + " gelöst"
                                       : count(r.answers, "Antwort", "Antworten") + ", " +
                                             std::to_string(r.right) + " richtig";
        line += pad(counts, 32);
        w.out += line + "MI " + right(format_mi(run_mi(r)), 6) + "\n";
    }
    std::vector<std::string> trends;
    for (const Trend& t : pupil_trends(p))
        trends.push_back(t.set + " " + format_mi(t.first) + " -> " + format_mi(t.last) + " (" +
                         t.verdict + ", " + std::to_string(t.runs) + " Läufe)");
    if (trends.empty()) trends.emplace_back("erst ab zwei Läufen einer Reihe");
    wrap(w.out, "MI-Trend:", trends, 2);
}

// The class overview: one line per pupil and the class's weakest facts.
void class_section(Writer& w, const std::vector<Pupil>& pupils) {
    heading(w, "Klassenübersicht: " + std::to_string(pupils.size()) + " Kinder");
    w.out += pad("Kind", 16) + " " + right("Läufe", 5) + "  " + right("letzter MI", 10) + "  " +
             right("sicher", 7) + "  schwächste Aufgaben\n";
    for (const Pupil& p : pupils) {
        const std::vector<FactView> weak = pupil_weakest(p);
        std::string names;
        for (std::size_t i = 0; i < weak.size() && i < 3; ++i)
            names += (i > 0 ? ", " : "") + fact_name(weak[i].fact);
        w.out += pad(report_printable(p.name), 16) + " " +
                 right(std::to_string(pupil_run_count(p)), 5) + "  " +
                 right(format_mi(pupil_latest_mi(p)), 10) + "  " +
                 right(std::to_string(pupil_secure_cells(p)) + "/128", 7) + "  " + names + "\n";
    }
    w.out += "(sicher: Felder der beiden Raster, 64 Malnehmen und 64 Teilen)\n\n";
    w.out += "Schwächste Aufgaben der Klasse:\n";
    const std::vector<ClassFact> weakest = class_weakest(pupils);
    for (std::size_t i = 0; i < weakest.size() && i < kWeakShown; ++i)
        w.out += "  " + pad(fact_name(weakest[i].fact), 8) +
                 format_class_fact(weakest[i], pupils.size()) + "\n";
    if (weakest.empty()) w.out += "  keine\n";
}

}  // namespace

std::string report_text(const std::vector<Pupil>& pupils, bool colour) {
    Writer w{{}, colour};
    if (pupils.size() > 1) {
        class_section(w, pupils);
        w.out += "\n";
    }
    for (std::size_t i = 0; i < pupils.size(); ++i) {
        if (i > 0 || pupils.size() > 1) w.out += std::string(kWidth - 1, '-') + "\n";
        pupil_section(w, pupils[i]);
    }
    return w.out;
}

}  // namespace zolm::report
