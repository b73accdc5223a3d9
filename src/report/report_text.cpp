// The text report. Every line fits 80 columns; a grid cell is a band mark
// and the median time, so the bands read without colour too.
#include <algorithm>
#include <cstdio>

#include "drill/task_catalogue.hpp"
#include "report/report_format.hpp"
#include "report/report_output.hpp"
#include "text/locale_text.hpp"

namespace zolm::report {

namespace {

constexpr std::size_t kWidth = 80;
// Caps the facts named in the next-round list, the slips, the facts due for review and the class's
// weakest facts.
constexpr std::size_t kWeakShown = 10;
constexpr std::size_t kTypedShown = 6;

// The ANSI colours of a band's cells.
const char* band_colour(Band band) {
    // There is no default case; a value outside the enumerators falls through to the empty string,
    // which leaves the cell without a colour.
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
    // Length is taken from text_length and the cut from text_offset, not from size(), because
    // names and labels hold letters such as "ä" that take two bytes in UTF-8; a cut by bytes could
    // split one.
    const std::size_t n = text_length(text);
    if (n > width) return text.substr(0, text_offset(text, width));
    return text + std::string(width - n, ' ');
}

// `text` right-aligned in `width` columns.
std::string right(const std::string& text, std::size_t width) {
    const std::size_t n = text_length(text);
    // Unlike pad, this never cuts: text wider than the column is returned whole and pushes the
    // rest of the line to the right, so a number is never shown with digits missing.
    return n >= width ? text : std::string(width - n, ' ') + text;
}

// Append `pieces` after `lead`, wrapped at 80 columns with `indent` blanks
// on continuation lines, each piece with its own punctuation, so that a
// list of lists breaks between any two facts.
void wrap_pieces(std::string& out, const std::string& lead, const std::vector<std::string>& pieces,
                 std::size_t indent) {
    std::string line = lead;
    for (const std::string& piece : pieces) {
        // The 1 is the blank that joins the piece on: with 70 columns used, a piece of 9 still
        // fits (70 + 1 + 9 = 80) and one of 10 starts a new line. The second condition keeps a
        // line that holds no more than its indent from being written out; a piece wider than the
        // page therefore stays whole on one line.
        if (text_length(line) + 1 + text_length(piece) > kWidth && text_length(line) > indent) {
            out += line + "\n";
            line = std::string(indent, ' ') + piece;
        } else {
            // No blank is added after one that is already there. The length test comes first
            // because back() must not be called on an empty string, which an empty lead would
            // give.
            line += (text_length(line) > 0 && line.back() != ' ' ? " " : "") + piece;
        }
    }
    // The last line is still pending here; with no pieces at all this writes the lead alone.
    out += line + "\n";
}

// Append the words of `parts` after `lead` as wrap_pieces does, a comma
// after each but the last.
void wrap(std::string& out, const std::string& lead, const std::vector<std::string>& parts,
          std::size_t indent) {
    std::vector<std::string> pieces;
    pieces.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The comma belongs to the piece before its width is measured, so it counts towards the 80
        // columns and cannot end up at the start of a line.
        pieces.push_back(parts[i] + (i + 1 < parts.size() ? "," : ""));
    }
    wrap_pieces(out, lead, pieces, indent);
}

// "1 Antwort", "3 Antworten".
std::string count(std::uint32_t n, const char* one, const char* many) {
    // Zero takes the plural: "0 Antworten".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The state of one piece of the report: the section functions append to `out`, and `colour`
// decides whether escapes are written at all. Each public function that needs one builds its own
// and returns its text.
struct Writer {
    std::string out;
    bool colour;
};

// A heading: bold on a terminal, underlined with "=" in every case.
void heading(Writer& w, const std::string& text) {
    w.out += (w.colour ? kBold : "") + text + (w.colour ? kReset : "") + "\n";
    // The underline is measured on the bare text, so the escapes for bold do not lengthen it.
    w.out += std::string(text_length(text), '=') + "\n";
}

// One grid cell: the band mark, the slip mark and the median, five columns.
std::string cell(const Writer& w, const FactView& v) {
    // The mark takes one column and the rest four: blanks, or the time right-aligned in four, or
    // the slip mark and the time in three. A median of 0 means that there is no time, and blanks
    // stand in its place.
    std::string text(1, learning::band_info(v.band).mark);
    const std::string seconds = v.median_ms == 0 ? "" : format_cell_seconds(v.median_ms);
    if (v.band == Band::not_practised) {
        text += "    ";
    } else if (v.slip) {
        text += learning::kSlip.mark + right(seconds, 3);
    } else {
        text += right(seconds, 4);
    }
    // Colour is put round the finished, padded text; the padding is then unaffected by the
    // escapes, and the background covers all five columns.
    if (!w.colour) return text;
    return band_colour(v.band) + text + kReset;
}

// A grid of one table: rows and columns 2 to 9.
void grid(Writer& w, const Pupil& p, Operation op) {
    if (op == Operation::times) {
        w.out += "Malnehmen (Zeile x Spalte), Median der letzten drei richtigen Antworten in s\n";
    } else {
        w.out += "Teilen (Zeile: geteilt durch, Spalte: Ergebnis; Zeile 6, Spalte 4 ist 24 : 6)\n";
    }
    // Four blanks match the row label below (two characters, the digit, a blank), and each column
    // is a blank plus five, the width of a cell.
    w.out += "    ";
    for (int column = 2; column <= 9; ++column) w.out += " " + right(std::to_string(column), 5);
    w.out += "\n";
    for (int row = 2; row <= 9; ++row) {
        w.out += (op == Operation::times ? "  " : " :") + std::to_string(row) + " ";
        for (int column = 2; column <= 9; ++column) {
            const auto r = static_cast<std::uint8_t>(row);
            const auto c = static_cast<std::uint8_t>(column);
            // A multiplication fact is looked up with its smaller factor first, so row 8, column 3
            // and row 3, column 8 both show 3 x 8 and the grid is symmetric. In a division the
            // order matters: the row is the divisor and the column the result, so row 6, column 4
            // is 24 : 6.
            const Fact f =
                op == Operation::times ? Fact{op, std::min(r, c), std::max(r, c)} : Fact{op, r, c};
            w.out += " " + cell(w, learning::fact_view(p.model, f));
        }
        while (!w.colour && w.out.back() == ' ') w.out.pop_back();
        // With colour the row ends in an escape instead of a blank, so trailing blanks are trimmed
        // in plain output only.
        w.out += "\n";
    }
}

// The columns `part` takes: colour escapes take none.
std::size_t plain_columns(const std::string& part) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '\x1b') {
            while (i < part.size() && part[i] != 'm') ++i;
            // The inner loop stops on the closing "m", and the step of the outer loop moves past
            // it. An escape without an "m" runs to the end of the text and counts nothing.
            continue;
        }
        // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so "ü" with its two
        // bytes counts as one column.
        if ((static_cast<unsigned char>(part[i]) & 0xC0) != 0x80) ++plain;
    }
    return plain;
}

// The lists of what to do next: what the next round would practise, the
// hartnäckig facts with a way to each,
// the wrong answers typed most, the slips and what is due for review.
void pupil_lists(Writer& w, const Pupil& p, Day today) {
    std::vector<std::string> next = pupil_next(p, today);
    if (next.size() > kWeakShown) {
        // The entry after the tenth is overwritten with the number left out: of 14 facts, 10 are
        // named and the eleventh entry reads "und 4 weitere". The number must be taken before
        // resize drops the rest.
        const std::size_t more = next.size() - kWeakShown;
        next.resize(kWeakShown + 1);
        next.back() = "und " + std::to_string(more) + " weitere";
    }
    // An empty list has two meanings, told apart by the run count: a pupil without runs has no
    // answers yet, one with runs has nothing left to practise.
    if (next.empty())
        next.emplace_back(pupil_run_count(p) == 0 ? "noch keine Antworten"
                                                  : "nichts, alles Geübte ist gesichert");
    wrap(w.out, "Als Nächstes üben:", next, 2);

    const std::vector<std::string> stubborn = pupil_stubborn(p);
    if (!stubborn.empty()) {
        w.out += "Hartnäckig (erklären statt üben), mit einem Weg vom Nachbarn:\n";
        for (const std::string& way : stubborn) w.out += "  " + way + "\n";
    }
    std::vector<std::string> typed;
    const std::vector<TypedWrong> wrong = pupil_typed_wrong(p);
    for (std::size_t i = 0; i < wrong.size() && i < kTypedShown; ++i)
        typed.push_back(format_typed_wrong(wrong[i]));
    if (!typed.empty()) wrap(w.out, "Häufigste falsche Antworten:", typed, 2);
    // The number in the lead is the size of the full list, while kWeakShown limits only the names;
    // the same holds for the facts due below.
    std::vector<Fact> slipped;
    for (const FactView& v : pupil_slips(p)) slipped.push_back(v.fact);
    if (!slipped.empty())
        wrap(w.out,
             std::string(learning::kSlip.name) + " (" + std::to_string(slipped.size()) + "):",
             fact_names(slipped, kWeakShown), 2);
    const std::vector<Fact> due = learning::model_due(p.model, today);
    if (!due.empty())
        wrap(w.out, "Zur Wiederholung fällig (" + std::to_string(due.size()) + "):",
             fact_names(due, kWeakShown), 2);
}

// How many facts were gesichert 28 and 7 days back and now, as bars a
// parent reads at a glance, and what changed fact by fact.
void progress(Writer& w, const Pupil& p, Day today) {
    // A bar line comes to 74 columns with two-digit counts and totals. With 36 multiplication
    // facts, each "#" in that table's bars is exactly one fact.
    constexpr std::size_t kBar = 36;
    std::string bars;
    for (const Operation op : {Operation::times, Operation::divide}) {
        // An operation the model has not met gets no bars; if neither was met, the whole section
        // is left out below.
        if (!model_met(p.model, op)) continue;
        const std::vector<int> counts = pupil_secured_then_and_now(p, today, op);
        const int total = operation_facts(op);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Rounded to the nearest mark by adding half the total first: 10 of 64 gives (10 * 36
            // + 32) / 64 = 6. The count must lie between 0 and the total, since kBar - filled is
            // unsigned and would wrap round.
            const std::size_t filled =
                (static_cast<std::size_t>(counts[i]) * kBar + static_cast<std::size_t>(total) / 2) /
                static_cast<std::size_t>(total);
            // The counts run from the oldest state to today, kDaysBack from the nearest day back
            // to the farthest, hence the reversed index: the first count belongs to the last entry
            // of kDaysBack, and the one after all entries is today.
            const std::string when =
                i < kDaysBack.size()
                    ? "vor " + std::to_string(kDaysBack[kDaysBack.size() - 1 - i]) + " Tagen"
                    : "heute";
            // The operation's name stands on its first bar only; the bars below it get blanks of
            // the same width.
            bars += "  " + pad(i == 0 ? (op == Operation::times ? "Malnehmen" : "Teilen") : "", 9) +
                    "  " + pad(when, 12) + "  " + std::string(filled, '#') +
                    std::string(kBar - filled, '.') + "  " + right(std::to_string(counts[i]), 2) +
                    " von " + std::to_string(total) + "\n";
        }
    }
    if (bars.empty()) return;
    w.out += "\nFortschritt (# gesichert):\n" + bars;
    for (std::size_t i = 0; i < kDaysBack.size(); ++i) {
        std::vector<std::string> pieces;
        // Each group's lead is glued to its first name, so a line never breaks between the two.
        // Names within a group are joined by commas, and the semicolon goes onto the last piece of
        // the group before once another group follows.
        for (const ChangeGroup& g : format_changes(pupil_changes(p, today, i))) {
            if (!pieces.empty()) pieces.back() += ";";
            for (std::size_t k = 0; k < g.names.size(); ++k)
                pieces.push_back((k == 0 ? g.lead + " " : "") + g.names[k] +
                                 (k + 1 < g.names.size() ? "," : ""));
        }
        if (pieces.empty()) pieces.emplace_back("keine Veränderung");
        wrap_pieces(w.out,
                    "Seit " + std::to_string(kDaysBack[i]) + " Tagen (" +
                        format_day(today - kDaysBack[i]) + "):",
                    pieces, 2);
    }
}

// One pupil: what is gesichert, the grids, what to practise, runs and trend.
void pupil_section(Writer& w, const Pupil& p, Day today) {
    heading(w, report_printable(p.name));
    w.out += "Quelle: " + report_printable(p.source) + "\n";
    if (p.results_only) w.out += "nur letzter Lauf, ohne richtig/falsch\n";
    std::vector<std::string> secured = pupil_secured(p, today);
    if (secured.empty()) secured.emplace_back("noch keine Antworten");
    wrap(w.out, "Gesichert:", secured, 2);
    w.out += "\n";
    grid(w, p, Operation::times);
    w.out += "\n";
    grid(w, p, Operation::divide);
    // The legend gets the same colour setting as the grids, so its marks look like the cells they
    // explain.
    w.out += "\n" + report_legend_text(learning::kBands, w.colour) + "\n";
    pupil_lists(w, p, today);
    progress(w, p, today);

    // Filled in by pupil_runs_listed: true when no run falls into the listed period and an earlier
    // one is shown instead.
    bool older = false;
    const std::vector<const Run*> listed = pupil_runs_listed(p, today, older);
    w.out += "\nLäufe: " + std::to_string(pupil_run_count(p));
    // The wording must match what is listed: one earlier run, all runs, or a part of them. With 12
    // runs of which 5 are recent, the line reads "Läufe: 12, davon 5 in den letzten ...".
    if (older) {
        w.out +=
            ", keiner in den letzten " + std::to_string(kRunsListedDays) + " Tagen; der letzte";
    } else if (listed.size() == pupil_run_count(p)) {
        w.out += ", alle in den letzten " + std::to_string(kRunsListedDays) + " Tagen";
    } else if (!listed.empty()) {
        w.out += ", davon " + std::to_string(listed.size()) + " in den letzten " +
                 std::to_string(kRunsListedDays) + " Tagen";
    }
    w.out += "\n";
    for (const Run* listed_run : listed) {
        const Run& r = *listed_run;
        std::string line = "  " + format_start(r.start) + "  " + pad(task_set_title(r.set), 13);
        // A results_mi of zero or more marks a run taken from a results file. results_read stores
        // attempts in `answers` and solved tasks in `right` there, so the words differ from those
        // for a history run, where the two count answers and right answers.
        const std::string counts = r.results_mi >= 0
                                       ? count(r.answers, "Versuch", "Versuche") + ", " +
                                             std::to_string(r.right) + " gelöst"
                                       : count(r.answers, "Antwort", "Antworten") + ", " +
                                             std::to_string(r.right) + " richtig";
        line += pad(counts, 28);
        w.out += line + "MI " + right(format_mi(run_mi(r)), 6) + "\n";
    }
    std::vector<std::string> trends;
    for (const Trend& t : pupil_trends(p))
        trends.push_back(task_set_title(t.set) + " " + format_mi(t.first) + " -> " +
                         format_mi(t.last) + " (" + t.verdict + ", " + std::to_string(t.runs) +
                         " Läufe)");
    if (trends.empty()) trends.emplace_back("erst ab zwei Läufen mit denselben Aufgaben");
    wrap(w.out, "MI-Trend:", trends, 2);
}

// The class overview: one line per pupil, the class's weakest facts and
// who has not practised lately.
void class_section(Writer& w, const ClassFigures& c, Day today) {
    heading(w, "Klassenübersicht: " + std::to_string(c.rows.size()) + " Kinder");
    // 36 is the width of the columns before "Malnehmen" with their gaps: 16 + 1 + 5 + 2 + 10 + 2.
    // A change to one of those widths below must be made here and in the rows too.
    w.out += pad("", 36) + "gesichert\n";
    w.out += pad("Kind", 16) + " " + right("Läufe", 5) + "  " + right("letzter MI", 10) + "  " +
             right("Malnehmen", 9) + "  " + right("Teilen", 6) + "  schwächste Aufgaben\n";
    for (const ClassRow& p : c.rows) {
        // weakest_count says how many entries of `weakest` to name; the fact names come last in
        // the row, so their varying length shifts no other column.
        std::string names;
        for (std::size_t i = 0; i < p.weakest_count; ++i)
            names += (i > 0 ? ", " : "") + learning::fact_name(p.weakest[i]);
        std::string line = pad(report_printable(p.name), 16) + " " +
                           right(std::to_string(p.runs), 5) + "  " +
                           right(format_mi(p.latest_mi), 10) + "  " +
                           right(format_secured_of(p, Operation::times), 9) + "  " +
                           right(format_secured_of(p, Operation::divide), 6) + "  " + names;
        while (line.back() == ' ') line.pop_back();
        // A row without weak facts would end in the gap before them; the blanks are trimmed by
        // now, and the run count, which is never blank, stops that loop.
        w.out += line + "\n";
    }
    w.out += "(gesichert von 36 Malnehmen und 64 Teilen; – nicht geübt)\n\n";
    w.out += "Schwächste Aufgaben der Klasse:\n";
    const std::vector<learning::ClassFact> weakest = learning::class_weakest(c.facts);
    for (std::size_t i = 0; i < weakest.size() && i < kWeakShown; ++i)
        w.out += "  " + pad(learning::fact_name(weakest[i].fact), 8) +
                 format_class_fact(weakest[i], c.rows.size()) + "\n";
    if (weakest.empty()) w.out += "  keine\n";
    w.out += "\n";
    const std::vector<std::string> idle = pupils_not_practising(c.rows, today);
    if (idle.empty()) {
        w.out += "Alle haben in den letzten 7 Tagen mit „Üben“ geübt.\n";
    } else {
        std::vector<std::string> shown;
        shown.reserve(idle.size());
        for (const std::string& name : idle) shown.push_back(report_printable(name));
        wrap(w.out, "Ohne „Üben“ in den letzten 7 Tagen:", shown, 2);
    }
}

}  // namespace

std::string report_legend_text(std::span<const learning::BandInfo> bands, bool colour) {
    std::vector<std::string> parts;
    for (const learning::BandInfo& b : bands) {
        std::string part = colour ? band_colour(b.band) : "";
        part += b.mark;
        if (colour) part += kReset;
        part += " " + std::string(b.name);
        const std::string limit = learning::band_limit_text(b, bands);
        // A band without an upper time (up_to_ms is 0) has its rule set off with a colon; a time
        // limit follows the name directly.
        if (!limit.empty()) part += (b.up_to_ms == 0 ? ": " : " ") + limit;
        parts.push_back(part);
    }
    parts.push_back(std::string(1, learning::kSlip.mark) + " " + std::string(learning::kSlip.name) +
                    ": " + std::string(learning::kSlip.rule));
    parts.emplace_back("Zeiten auf Zehntelsekunden aufgerundet");
    std::string out = "Legende:\n";
    std::string line;
    // Columns used in `line`, kept apart from its size because the parts may hold colour escapes;
    // the legend thus breaks at the same places with and without colour.
    std::size_t used = 0;
    for (const std::string& part : parts) {
        // The 2 is the gap before each part: after 50 columns, a part of 28 still fits and one of
        // 29 moves to the next line. With nothing used yet the part is taken whatever its width,
        // so no empty line is written.
        if (used > 0 && used + 2 + plain_columns(part) > kWidth) {
            out += line + "\n";
            line.clear();
            used = 0;
        }
        line += "  " + part;
        used += 2 + plain_columns(part);
    }
    return out + line + "\n";
}

std::string report_text_head(const ClassFigures& c, bool colour, const ReportContext& at) {
    Writer w{{}, colour};
    const std::string dated = "ZOLM-Bericht vom " + format_day(at.today);
    // Without a title the dated line is itself the heading; with one, it follows below as plain
    // text.
    if (at.title.empty()) {
        heading(w, dated);
    } else {
        heading(w, report_printable(at.title));
        w.out += dated + "\n";
    }
    w.out += "\n";
    // For a single pupil the class overview is left out. `c` must already hold all pupils, since
    // the head is written before the first pupil's section.
    if (c.rows.size() > 1) {
        class_section(w, c, at.today);
        w.out += "\n";
    }
    return w.out;
}

std::string report_text_pupil(const Pupil& p, bool colour, const ReportContext& at) {
    // The section starts with its own dashed rule, so the pieces can be joined or written out one
    // after another with nothing in between.
    Writer w{std::string(kWidth - 1, '-') + "\n", colour};
    pupil_section(w, p, at.today);
    return w.out;
}

std::string report_text(const std::vector<Pupil>& pupils, bool colour, const ReportContext& at) {
    ClassFigures c;
    // This first pass over the pupils gathers the class figures that the head needs; the second
    // one writes the sections, in the order given.
    for (const Pupil& p : pupils) class_add(c, p, at.today);
    std::string out = report_text_head(c, colour, at);
    for (const Pupil& p : pupils) out += report_text_pupil(p, colour, at);
    return out;
}

}  // namespace zolm::report
