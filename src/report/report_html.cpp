// The HTML report: one page that loads nothing (inline CSS, inline SVG),
// the class overview first and then one pupil per printed A4 page. Cells
// carry the band mark as well as its colour, dark text on light colours,
// so that a print in black and white reads too; the colours are printed
// even where the print dialog leaves background graphics off. On screen a
// pupil's part is laid out only as it comes into view, so that a class's
// report shows at once; a print lays out every part.
#include <algorithm>
#include <iterator>

#include "drill/task_catalogue.hpp"
#include "report/report_format.hpp"
#include "report/report_output.hpp"

namespace zolm::report {

namespace {

// Caps four lists: the facts to practise next, the slipped facts, the facts due and the weakest
// facts of the class. The three of a pupil end in a count of the rest; the class table just stops
// after ten rows.
constexpr std::size_t kWeakListed = 10;
// Wrong answers beyond the sixth are dropped without a note of how many there were.
constexpr std::size_t kTypedListed = 6;
// Up to 12 runs stand in one table. From 13 on pupil_section splits them into two, 13 runs into 7
// and 6.
constexpr std::size_t kRunsInOneColumn = 12;
// About what a pupil's section takes with a school year of runs, reserved
// so that the section is not copied as it grows. The whole page grows as it
// will: a reserve by pupils could take far more room than a large class of
// short histories fills.
constexpr std::size_t kSectionBytes = std::size_t{32} * 1024;

// The rules .b0 to .b5 go by the numeric values of Band, as band_class writes them: a change in
// the enum's order must be made here too, or cells and legend take the wrong colours. The
// first-of-type rule counts sections whatever their class, so a lone pupil starts on the first
// page, while after a class overview the first pupil still gets a new one. esc_to is not applied
// to this text, which goes between the style tags as it stands.
constexpr const char* kStyle = R"(
@page { size: A4; margin: 12mm; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "DejaVu Sans", Arial, sans-serif; color: #000; margin: 2em auto; max-width: 60em; padding: 0 1em; }
h1 { font-size: 1.5em; margin: 0 0 .2em; }
h2 { font-size: 1.05em; margin: .9em 0 .3em; }
h1, h2, caption { break-after: avoid; page-break-after: avoid; }
section { margin-bottom: 3em; }
section.pupil { break-before: page; page-break-before: always; }
section.pupil:first-of-type { break-before: auto; page-break-before: auto; }
@media screen { section.pupil { content-visibility: auto; contain-intrinsic-size: auto 60em; } }
.note { color: #333; font-size: .85em; margin: .2em 0; }
.grids { display: flex; flex-wrap: wrap; gap: 1.5em; }
table { border-collapse: collapse; break-inside: avoid; page-break-inside: avoid; }
caption { text-align: left; font-size: .9em; margin-bottom: .2em; }
table.grid td, table.grid th { width: 2.9em; height: 2.2em; text-align: center; font-size: .85em; }
table.grid td { border: 1px solid #fff; white-space: nowrap; line-height: 1.05; }
table.grid td .mark { display: block; margin: 0; font-size: .85em; }
table.grid th { color: #333; font-weight: normal; }
table.list td, table.list th { padding: .15em .6em; text-align: left; border-bottom: 1px solid #bbb; font-size: .85em; }
table.list td { white-space: nowrap; }
table.list td.n { text-align: right; }
.fig { white-space: nowrap; }
.runs { display: flex; flex-wrap: wrap; gap: 0 1.5em; align-items: flex-start; }
.pictures { display: flex; flex-wrap: wrap; gap: 0 1.5em; align-items: flex-start; }
div.progress { max-width: 300px; }
.pictures svg.trend { width: 600px; }
div.progress p.line { font-size: .8em; }
ol, ul { margin: .2em 0; padding-left: 1.6em; }
li { font-size: .9em; }
p.line { margin: .25em 0; font-size: .9em; }
.b0 { background: #8fd18f; } .b1 { background: #d4ecaa; } .b2 { background: #ffe98a; }
.b3 { background: #ffc48a; } .b4 { background: #f59c99; font-weight: bold; outline: 2px solid #000; outline-offset: -3px; }
.b5 { background: #f1f1f1; color: #555; }
.legend span.entry { display: inline-block; padding: .1em .45em; margin: .1em .25em .1em 0; font-size: .8em; }
.mark { font-weight: bold; margin-right: .15em; }
svg { max-width: 100%; height: auto; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  section { margin-bottom: 0; }
  .pictures svg.trend { width: 98mm; height: auto; }
  svg.progress { width: 64mm; height: auto; }
  div.progress { max-width: 76mm; }
  .pictures { gap: 0 4mm; flex-wrap: nowrap; }
  h2 { margin: .6em 0 .25em; }
  .runs { gap: 0 .8em; }
  table.grid td, table.grid th { height: 1.95em; }
  .runs table.list td, .runs table.list th { padding: 0 .4em; font-size: 8pt; line-height: 1.1; }
  .runs table.list { break-inside: auto; page-break-inside: auto; }
  .runs table.list tr { break-inside: avoid; page-break-inside: avoid; }
}
)";

// Append `text` to `out` with the characters that HTML gives a meaning
// escaped, after the filter of the text report: a bidirectional override
// would turn the page's text round as it does a terminal's. Printable
// ASCII goes in stretches; only bytes beyond it go through the filter,
// which judges a UTF-8 sequence by its own bytes, never by the ASCII
// around it.
void esc_to(std::string& out, std::string_view text) {
    // By pointer, as the page's build would call the view's accessors at
    // every byte.
    const char* const bytes = text.data();
    // Three cases take turns from `from` on: a stretch of plain ASCII copied whole, a stretch of
    // bytes from 0x80 up sent through the filter, and a single character escaped or replaced. Each
    // moves `from` forward, so the loop ends.
    const std::size_t size = text.size();
    std::size_t from = 0;
    while (from < size) {
        std::size_t at = from;
        // The test holds whether char is signed or not: a byte from 0x80 up is either negative,
        // and so below the space, or above the tilde, and ends the stretch both ways. An
        // apostrophe passes unescaped, so attribute values built with this must stand in double
        // quotes.
        while (at < size && bytes[at] >= ' ' && bytes[at] <= '~' && bytes[at] != '&' &&
               bytes[at] != '<' && bytes[at] != '>' && bytes[at] != '"')
            ++at;
        // The stretch may be empty, as when two special characters follow each other; the append
        // then adds nothing.
        out.append(bytes + from, at - from);
        if (at == size) break;
        if (static_cast<unsigned char>(bytes[at]) >= 0x80) {
            // The whole run of high bytes goes to the filter in one call. Handed over byte by
            // byte, the two bytes of an "ü" would each look like broken UTF-8 and come out as "?".
            from = at;
            while (at < size && static_cast<unsigned char>(bytes[at]) >= 0x80) ++at;
            out += report_printable(std::string_view(bytes + from, at - from));
            from = at;
            continue;
        }
        // What gets here is below 0x80 and not plain: one of the four marks HTML gives a meaning,
        // or a control character, DEL included.
        switch (bytes[at]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += '?';  // a control character, as the filter has it
        }
        from = at + 1;
    }
}

// `text` escaped as esc_to appends it.
std::string esc(std::string_view text) {
    std::string out;
    // Enough for a text with nothing to escape; each escape makes the result longer, and the
    // string then grows by itself.
    out.reserve(text.size());
    esc_to(out, text);
    return out;
}

// `text` as one figure that never breaks across lines: "7 x 8 (langsam, 4,0 s)".
std::string fig(const std::string& text) { return "<span class=\"fig\">" + esc(text) + "</span>"; }

// The CSS class of a band.
std::string band_class(Band band) { return "b" + std::to_string(static_cast<int>(band)); }

// One entry of the legend: its mark, word and limit in the colours of `css`.
std::string legend_entry(const std::string& css, char mark, std::string_view name,
                         const std::string& limit) {
    // An empty `css` leaves the entry without a band colour, as the slip entry has it, and an
    // empty `limit` drops the brackets along with the text.
    return "<span class=\"entry " + css + "\"><span class=\"mark\">" + esc(std::string(1, mark)) +
           "</span>" + esc(std::string(name)) + (limit.empty() ? "" : " (" + esc(limit) + ")") +
           "</span>";
}

// A grid of one table, its cells appended in place.
std::string grid(const Pupil& p, Operation op) {
    // Rows and columns both run from 2 to 9. The multiplication grid shows 64 cells for 36 facts,
    // as a fact and its mirror image share one; the division grid has a fact of its own in each
    // cell.
    std::string out = "<table class=\"grid\"><caption>";
    out.reserve(12000);  // 64 cells of about 150 bytes
    out += op == Operation::times ? "Malnehmen (Zeile × Spalte)"
                                  : "Teilen (Zeile: geteilt durch, Spalte: Ergebnis)";
    out += "</caption>\n<tr><th></th>";
    for (int column = 2; column <= 9; ++column) out += "<th>" + std::to_string(column) + "</th>";
    out += "</tr>\n";
    // Declared outside the loops so that its buffer is used again for the next cell.
    std::string title;
    for (int row = 2; row <= 9; ++row) {
        // A division row is headed ":7", to be read with the column as "divided by 7 gives".
        out += "<tr><th>" + std::string(op == Operation::times ? "" : ":") + std::to_string(row) +
               "</th>";
        for (int column = 2; column <= 9; ++column) {
            const auto r = static_cast<std::uint8_t>(row);
            const auto c = static_cast<std::uint8_t>(column);
            // A multiplication fact is held with its smaller factor first, so row 8, column 3
            // looks up 3 x 8, the same as row 3, column 8. For division the order carries meaning
            // and must stay: row 8, column 7 is divisor 8 and result 7, that is 56 : 8.
            const Fact f =
                op == Operation::times ? Fact{op, std::min(r, c), std::max(r, c)} : Fact{op, r, c};
            const FactView v = learning::fact_view(p.model, f);
            const learning::FactRecord& record = learning::model_fact(p.model, f);
            const learning::BandInfo& band = learning::band_info(v.band);
            // The tooltip is put together as plain text, such as the fact's name, its band and
            // "5-mal gefragt, 2-mal falsch", and escaped once as a whole when it goes into the
            // attribute.
            title = learning::fact_name(f);
            title += ": ";
            title += band.name;
            if (v.slip) {
                title += ", ";
                title += learning::kSlip.name;
            }
            // A fact never tried has no counts to tell, so its tooltip ends after the band.
            if (record.tries > 0) {
                title += ", " + std::to_string(record.tries) + "-mal gefragt, ";
                title += std::to_string(record.wrong_tries) + "-mal falsch";
            }
            out += "<td class=\"";
            out += band_class(v.band);
            out += "\" title=\"";
            esc_to(out, title);
            out += "\"><span class=\"mark\">";
            // Unlike in the legend, the marks are appended unescaped here, so a mark must be a
            // character without a meaning in HTML.
            out += band.mark;
            if (v.slip) out += learning::kSlip.mark;
            out += "</span>";
            // Without a median, or in the band not_practised, the cell holds its mark alone; a
            // zero here would read as a very fast answer.
            if (v.band != Band::not_practised && v.median_ms > 0)
                out += format_cell_seconds(v.median_ms);
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
    return out;
}

// The MI of every kept run as a line per task set, each run at its date
// and time: the days from the first run to `today` (or to the last run,
// if that is later) along the bottom, with their dates.
std::string trend_svg(const Pupil& p, Day today) {
    // The top of the scale is the best MI of the pupil's runs, kept between 1 and 20. The lower
    // limit keeps y_of from dividing by zero and a weak start from filling the picture; the upper
    // one keeps a single extreme run from pressing the other lines flat. run_mi is negative for a
    // run without an MI.
    double top = 1;
    for (const Run& r : p.runs)
        if (run_mi(r) >= 0) top = std::max(top, run_mi(r));
    top = std::min(top, 20.0);
    constexpr double kWidth = 640;
    constexpr double kLeft = 40;
    constexpr double kRight = 630;
    constexpr double kTop = 10;
    constexpr double kBottom = 158;  // the line of MI 0
    // A run's time in days since 1970, the time of day as a fraction.
    const auto when = [](const Run& r) {
        // The last six digits of the start are hhmmss. For 20261223140500 that is 140500, so 14 *
        // 60 + 5 = 845 minutes, or about 0.587 of a day; the seconds are dropped.
        const std::int64_t clock = r.start % 1000000;
        const std::int64_t minutes = (clock / 10000 * 60) + (clock / 100 % 100);
        return learning::day_of_run(r.start) + (static_cast<double>(minutes) / (24.0 * 60.0));
    };
    // Reads the first run, so the caller must not pass a pupil without runs; pupil_section checks
    // this.
    Day first = learning::day_of_run(p.runs.front().start);
    Day last = std::max(today, first);
    // The runs are not taken to be in order of time here, so both ends are searched for. Runs
    // without an MI count too, though they get no dot.
    for (const Run& r : p.runs) {
        first = std::min(first, learning::day_of_run(r.start));
        last = std::max(last, learning::day_of_run(r.start));
    }
    // The last day counts in full: a run late that evening still lies left of kRight, and a
    // history of one day has a span of 1 rather than 0.
    const double span = static_cast<double>(last + 1 - first);
    // `t` is in days, its fraction the time of day. With a span of 10 days, noon of the sixth day
    // is 5.5 days after the start and lies at 40 + 0.55 * 590 = 364.5.
    const auto x_of = [&](double t) { return kLeft + (t - first) / span * (kRight - kLeft); };
    // SVG counts y downwards, hence the 1 minus: MI 0 lies at 158, half of `top` at 84 and `top`
    // at 10. A run above `top` is drawn on the upper edge instead of outside the picture.
    const auto y_of = [&](double mi) {
        return kTop + (1 - std::min(mi, top) / top) * (kBottom - kTop);
    };
    std::string out =
        "<svg class=\"trend\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 640 200\" "
        "width=\"640\" "
        "height=\"200\" role=\"img\" aria-label=\"MI je Lauf vom " +
        format_day(first) + " bis " + format_day(last) + "\">\n";
    // Room for about 128 bytes a run and for the grid, dates and labels, so that the text is
    // seldom moved as it grows.
    out.reserve(out.size() + 128 * (p.runs.size() + 16));
    // Five level lines from 0 to `top`, each with its MI to the left of the axis. For a `top` of
    // 2.4 they stand at 0, 0.6, 1.2, 1.8 and 2.4.
    for (int step = 0; step <= 4; ++step) {
        const double mi = top * step / 4;
        out += "<line x1=\"";
        format_fixed_to(out, kLeft, 0);
        out += "\" x2=\"";
        format_fixed_to(out, kRight, 0);
        out += "\" y1=\"";
        format_fixed_to(out, y_of(mi), 1);
        out += "\" y2=\"";
        format_fixed_to(out, y_of(mi), 1);
        out += "\" stroke=\"#ddd\"/><text x=\"";
        format_fixed_to(out, kLeft - 5, 0);
        out += "\" y=\"";
        format_fixed_to(out, y_of(mi) + 4, 1);
        out += "\" font-size=\"11\" text-anchor=\"end\" fill=\"#555\">" + format_decimal(mi, 1) +
               "</text>\n";
    }
    // Dates: about six, a whole number of days (a week or weeks beyond
    // two weeks) apart, the first run's day first.
    const int days = last + 1 - first;
    // A sixth of the days, rounded up, so at most six dates are printed: 28 days give a step of 5
    // and dates on days 0, 5, 10, 15, 20 and 25.
    int every = std::max(1, (days + 5) / 6);
    // A step of more than 7 days is rounded up to whole weeks, so that the dates fall on one
    // weekday: 60 days give 10, made 14, and five dates.
    if (every > 7) every = (every + 6) / 7 * 7;
    for (Day d = first; d <= last; d += every) {
        const std::int32_t date = learning::day_date(d);
        const double x = x_of(d);
        // Picks the digits out of a date YYYYMMDD: 20261223 gives "23.12.". The array has no
        // closing zero, so it must be appended with its size.
        const char day_month[] = {static_cast<char>('0' + date % 100 / 10),
                                  static_cast<char>('0' + date % 10),
                                  '.',
                                  static_cast<char>('0' + date / 1000 % 10),
                                  static_cast<char>('0' + date / 100 % 10),
                                  '.'};
        out += "<line x1=\"";
        format_fixed_to(out, x, 1);
        out += "\" x2=\"";
        format_fixed_to(out, x, 1);
        out += "\" y1=\"";
        format_fixed_to(out, kBottom, 0);
        out += "\" y2=\"";
        format_fixed_to(out, kBottom + 4, 0);
        out += "\" stroke=\"#999\"/><text x=\"";
        format_fixed_to(out, x, 1);
        out += "\" y=\"";
        format_fixed_to(out, kBottom + 16, 0);
        out += "\" font-size=\"11\" fill=\"#333\">";
        out.append(day_month, sizeof day_month);
        out += "</text>\n";
    }
    // Sorted by pointer, as `p` is const and the runs need not be copied. A polyline joins its
    // points in the order given, so without the sort a line could run back in time.
    std::vector<const Run*> by_time;
    for (const Run& r : p.runs) by_time.push_back(&r);
    std::stable_sort(by_time.begin(), by_time.end(),
                     [](const Run* a, const Run* b) { return a->start < b->start; });
    // A set takes the colour at its own place in `sets`, the practice set coming after the
    // catalogue's. The colours are thus the same for each pupil, but shift when a set is put in
    // before others.
    const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                             "#ff7f0e", "#8c564b", "#17becf", "#000000"};
    std::vector<std::string> sets;
    for (const TaskSet& s : task_sets()) sets.push_back(task_set_code(s));
    sets.emplace_back(kPracticeSetCode);
    // One pass over the runs, each into its set's line and dots, drawn set
    // by set after it.
    const std::size_t drawn = std::min(sets.size(), std::size(colours));
    std::vector<std::string> paths(drawn);
    std::vector<std::string> dots(drawn);
    for (const Run* run : by_time) {
        const Run& r = *run;
        const double mi = run_mi(r);
        // A run without an MI leaves no gap: the line joins the runs before and after it.
        if (mi < 0) continue;
        const std::string_view code(r.set);
        std::size_t s = 0;
        while (s < drawn && sets[s] != code) ++s;
        // The set code of this run is not among those drawn.
        if (s == drawn) continue;
        const double x = x_of(when(r));
        const double y = y_of(mi);
        std::string& path = paths[s];
        // Points are written "x,y" with a space between them. An empty path also tells the drawing
        // loop below that the set has nothing to show.
        if (!path.empty()) path += ' ';
        format_fixed_to(path, x, 1);
        path += ',';
        format_fixed_to(path, y, 1);
        // The dot is needed besides the line: a set with a single run has a polyline of one point,
        // which shows nothing.
        dots[s] += "<circle cx=\"";
        format_fixed_to(dots[s], x, 1);
        dots[s] += "\" cy=\"";
        format_fixed_to(dots[s], y, 1);
        dots[s] += "\" r=\"2.5\" fill=\"";
        dots[s] += colours[s];
        dots[s] += "\"/>";
    }
    // The labels stand side by side under the dates. Each moves the next one on by 20 plus 6.5 for
    // each byte of its title, 85 for one of 10 bytes. An umlaut is two bytes in UTF-8 and so gets
    // a little more room than it needs.
    double label_x = kLeft;
    for (std::size_t s = 0; s < drawn; ++s) {
        const std::string& path = paths[s];
        // A set without points takes no room among the labels, and the other sets keep their
        // colours.
        if (path.empty()) continue;
        out += "<polyline fill=\"none\" stroke=\"";
        out += colours[s];
        out += "\" stroke-width=\"1.5\" points=\"";
        out += path;
        out += "\"/>";
        // After the line, so that the dots lie on top of it.
        out += dots[s];
        out += "\n<text x=\"";
        format_fixed_to(out, label_x, 0);
        out += "\" y=\"194\" font-size=\"11\" fill=\"";
        out += colours[s];
        out += "\">";
        const std::string title = task_set_title(sets[s]);
        out += "— " + title + "</text>\n";
        label_x += 20 + 6.5 * static_cast<double>(title.size());
    }
    (void)kWidth;
    out += "</svg>\n";
    return out;
}

// How many facts of each operation the pupil met were gesichert 28 and 7
// days back and are now: a bar each, filled by the share gesichert, with
// the count beside it; nothing when the pupil met neither.
std::string progress_svg(const Pupil& p, Day today) {
    // The rows are built first and the svg element after them, since its height is known only when
    // the operations met have been laid out. `y` is the text baseline of the current row. An
    // operation takes 14 for its heading, 14 for each of its three bars and 6 below, 62 in all, so
    // both make 124.
    constexpr double kRow = 14;
    constexpr double kBarLeft = 84;
    constexpr double kBarWidth = 150;
    std::string rows;
    double y = 0;
    for (const Operation op : {Operation::times, Operation::divide}) {
        if (!model_met(p.model, op)) continue;
        const std::vector<int> counts = pupil_secured_then_and_now(p, today, op);
        const int total = operation_facts(op);
        y += kRow;
        rows += "<text x=\"0\" y=\"";
        format_fixed_to(rows, y, 0);
        rows += "\" font-size=\"11\" font-weight=\"bold\">";
        rows += op == Operation::times ? "Malnehmen" : "Teilen";
        rows += "</text>\n";
        for (std::size_t i = 0; i < counts.size(); ++i) {
            y += kRow;
            // The counts come oldest first while kDaysBack starts with the nearest day, so it is
            // read from its end: "vor 28 Tagen", "vor 7 Tagen", and the count left over is
            // "heute".
            const std::string when =
                i < kDaysBack.size()
                    ? "vor " + std::to_string(kDaysBack[kDaysBack.size() - 1 - i]) + " Tagen"
                    : "heute";
            // The filled part of the bar: 18 of 36 facts fill 75 of the 150 units. The outline
            // behind it has the full width, so that the part still missing shows as well.
            const double filled = kBarWidth * counts[i] / total;
            rows += "<text x=\"8\" y=\"";
            format_fixed_to(rows, y, 0);
            rows += "\" font-size=\"11\">" + when + "</text><rect x=\"";
            format_fixed_to(rows, kBarLeft, 0);
            rows += "\" y=\"";
            // A rectangle is placed by its top edge, a text by its baseline; 9 higher, the bar of
            // height 10 lies level with the words.
            format_fixed_to(rows, y - 9, 0);
            rows += "\" width=\"";
            format_fixed_to(rows, kBarWidth, 0);
            rows += "\" height=\"10\" fill=\"#fff\" stroke=\"#777\"/><rect x=\"";
            format_fixed_to(rows, kBarLeft, 0);
            rows += "\" y=\"";
            format_fixed_to(rows, y - 9, 0);
            rows += "\" width=\"";
            format_fixed_to(rows, filled, 1);
            rows += "\" height=\"10\" fill=\"#2e8b57\"/><text x=\"";
            format_fixed_to(rows, kBarLeft + kBarWidth + 6, 0);
            rows += "\" y=\"";
            format_fixed_to(rows, y, 0);
            rows += "\" font-size=\"11\">" + std::to_string(counts[i]) + " von " +
                    std::to_string(total) + "</text>\n";
        }
        y += 6;
    }
    if (rows.empty()) return {};
    std::string out =
        "<h2>Fortschritt (gesichert)</h2>\n<svg class=\"progress\" "
        "xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 300 ";
    format_fixed_to(out, y, 0);
    out += "\" width=\"300\" height=\"";
    format_fixed_to(out, y, 0);
    out +=
        "\" role=\"img\" aria-label=\"Gesicherte Aufgaben vor 28 und vor 7 Tagen und "
        "heute\">\n";
    out += rows;
    out += "</svg>\n";
    return out;
}

// A line "Lead: a, b, c" of a pupil's lists; nothing when `items` is empty.
std::string list_line(const std::string& lead, const std::vector<std::string>& items) {
    // Callers may thus add a line without first asking whether there is something to list; one
    // that wants a line in any case must put in an item of its own.
    if (items.empty()) return {};
    std::string out = "<p class=\"line\"><strong>" + esc(lead) + "</strong> ";
    // The commas stay outside the figures, so a long line can break between two items but not
    // within one.
    for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + fig(items[i]);
    out += "</p>\n";
    return out;
}

// "Klasse 3b · Bericht vom 09.03.2026".
std::string dated_title(const ReportContext& at) {
    // Unescaped text: the title comes from the caller of the report, so each use on the page
    // passes the result through esc.
    return (at.title.empty() ? std::string("ZOLM") : at.title) + " · Bericht vom " +
           format_day(at.today);
}

// One pupil's section.
std::string pupil_section(const Pupil& p, const ReportContext& at) {
    // Builds the section from top to bottom in the order of the printed page. The lists come ready
    // made from the report functions; what is done here is to cut them to length, escape them and
    // leave out headings with nothing under them.
    const Day today = at.today;
    std::string out = "<section class=\"pupil\">\n<h1>" + esc(p.name) +
                      "</h1>\n<p class=\"note\">" + esc(dated_title(at)) +
                      " — Quelle: " + esc(p.source);
    out.reserve(kSectionBytes);
    if (p.results_only) out += " — <strong>nur letzter Lauf, ohne richtig/falsch</strong>";
    out += "</p>\n";
    std::vector<std::string> secured = pupil_secured(p, today);
    // An item of its own, since list_line would drop the line for an empty list.
    if (secured.empty()) secured.emplace_back("noch keine Antworten");
    out += list_line("Gesichert:", secured);
    out += "<div class=\"grids\">\n";
    out += grid(p, Operation::times);
    out += grid(p, Operation::divide);
    out += "</div>\n";
    // The legend, then what a cell's time is, on the legend's last line.
    std::string legend = report_legend_html(learning::kBands);
    // Puts the note inside the legend's paragraph, before its closing tag. report_legend_html must
    // keep ending in that tag: were it not found, insert would be given npos and throw.
    legend.insert(legend.rfind("</p>"),
                  " <span class=\"note\">Jedes Feld zeigt den Median der letzten drei richtigen "
                  "Antworten in Sekunden, auf Zehntel aufgerundet.</span>");
    out += legend;

    out += "<h2>Als Nächstes üben</h2>\n";
    const std::vector<std::string> next = pupil_next(p, today);
    // An empty list has two readings, a pupil who has not begun and one with nothing left to
    // practise; the number of runs tells them apart.
    if (next.empty()) {
        out += "<p class=\"line\">" +
               std::string(pupil_run_count(p) == 0 ? "Noch keine Antworten."
                                                   : "Nichts, alles Geübte ist gesichert.") +
               "</p>\n";
    } else {
        out += "<p class=\"line\">";
        // The number gives the order of need. Of 12 facts the first ten are named, "1. 7 x 8
        // (unsicher)" and so on, followed by "und 2 weitere".
        for (std::size_t i = 0; i < next.size() && i < kWeakListed; ++i)
            out += (i > 0 ? ", " : "") + fig(std::to_string(i + 1) + ". " + next[i]);
        if (next.size() > kWeakListed)
            out += ", " + fig("und " + std::to_string(next.size() - kWeakListed) + " weitere");
        out += "</p>\n";
    }
    const std::vector<std::string> stubborn = pupil_stubborn(p);
    if (!stubborn.empty()) {
        // Ways hold commas of their own ("56 : 8 = 7, denn 7 x 8 = 56").
        out +=
            "<p class=\"line ways\"><strong>Hartnäckig (erklären statt üben), mit einem Weg "
            "vom Nachbarn:</strong> ";
        for (std::size_t i = 0; i < stubborn.size(); ++i)
            out += (i > 0 ? "; " : "") + fig(stubborn[i]);
        out += "</p>\n";
    }
    std::vector<std::string> typed;
    const std::vector<TypedWrong> wrong = pupil_typed_wrong(p);
    for (std::size_t i = 0; i < wrong.size() && i < kTypedListed; ++i)
        typed.push_back(format_typed_wrong(wrong[i]));
    out += list_line("Häufigste falsche Antworten:", typed);
    // The heading counts all slipped facts, while fact_names names the first ten and sums up the
    // rest; the facts due are listed in the same way.
    std::vector<Fact> slipped;
    for (const FactView& v : pupil_slips(p)) slipped.push_back(v.fact);
    if (!slipped.empty())
        out += list_line(
            std::string(learning::kSlip.name) + " (" + std::to_string(slipped.size()) + "):",
            fact_names(slipped, kWeakListed));
    const std::vector<Fact> due = learning::model_due(p.model, today);
    if (!due.empty())
        out += list_line("Zur Wiederholung fällig (" + std::to_string(due.size()) + "):",
                         fact_names(due, kWeakListed));

    const std::uint64_t runs = pupil_run_count(p);
    out += "<div class=\"pictures\">\n<div>\n<h2>MI-Verlauf (" +
           std::string(runs == 1 ? "1 Lauf" : std::to_string(runs) + " Läufe") + ")</h2>\n";
    // trend_svg reads the first run and must not be called without one. The heading above stays,
    // with its count.
    if (!p.runs.empty()) out += trend_svg(p, today);
    out += "</div>\n<div class=\"progress\">\n" + progress_svg(p, today);
    // For each day looked back to, one line with the day it stands for: on 09.03.2026, 7 days back
    // is 02.03.2026.
    for (std::size_t i = 0; i < kDaysBack.size(); ++i) {
        out += "<p class=\"line\"><strong>Seit " + std::to_string(kDaysBack[i]) + " Tagen (" +
               format_day(today - kDaysBack[i]) + "):</strong> ";
        // Counts the groups written, both to put "; " before all but the first and to say
        // afterwards that nothing changed.
        std::size_t groups = 0;
        for (const ChangeGroup& g : format_changes(pupil_changes(p, today, i))) {
            out += std::string(groups++ > 0 ? "; " : "") + esc(g.lead);
            for (std::size_t k = 0; k < g.names.size(); ++k)
                out += (k > 0 ? ", " : " ") + fig(g.names[k]);
        }
        if (groups == 0) out += "keine Veränderung";
        out += "</p>\n";
    }
    out += "</div>\n</div>\n";
    std::vector<std::string> trends;
    for (const Trend& t : pupil_trends(p))
        trends.push_back(task_set_title(t.set) + " " + format_mi(t.first) + " → " +
                         format_mi(t.last) + " " + t.verdict);
    out += list_line("MI-Trend:", trends);
    // pupil_runs_listed sets this when it falls back to the latest run because the last 28 days
    // hold none. The heading and the form of the date below depend on it.
    bool older = false;
    const std::vector<const Run*> listed = pupil_runs_listed(p, today, older);
    if (older) {
        out += "<h2>Kein Lauf in den letzten " + std::to_string(kRunsListedDays) +
               " Tagen, der letzte</h2>\n";
    } else if (!listed.empty()) {
        // The first day is 27 days back, as today is one of the 28: on 09.03.2026 the list starts
        // at 10.02.2026.
        out += "<h2>Läufe der letzten " + std::to_string(kRunsListedDays) + " Tage (" +
               std::to_string(listed.size()) + ", vom " + format_day(today - kRunsListedDays + 1) +
               " bis " + format_day(today) + ")" + (listed.size() > 1 ? ", neueste zuerst" : "") +
               "</h2>\n";
    }
    // Newest first; a long list in two columns side by side, so that four
    // weeks of a run a day or more fit the pupil's page.
    const std::size_t columns = listed.empty() ? 0 : listed.size() <= kRunsInOneColumn ? 1 : 2;
    // Rounded up, so that the first table takes the odd run. Without runs it is 0, which is
    // harmless as the modulo below is then not reached.
    const std::size_t rows = columns == 0 ? 0 : (listed.size() + columns - 1) / columns;
    out += "<div class=\"runs\">\n";
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Starts a table at the top of each column, closing the one before it: with 13 runs at i =
        // 0 and i = 7.
        if (i % rows == 0)
            // The head repeats on a second page when the rows go on there.
            out += std::string(i == 0 ? "" : "</tbody></table>\n") +
                   "<table class=\"list\"><thead><tr><th>Beginn</th><th>Aufgaben</th>"
                   "<th>richtig/von</th><th>MI</th></tr></thead><tbody>\n";
        // The list is oldest first, so it is read from its end.
        const Run& r = *listed[listed.size() - 1 - i];
        // A run from outside the last 28 days may be of another year, so its date has the year.
        const std::string when = older ? format_start(r.start) : format_start_short(r.start);
        std::string right = std::to_string(r.right) + "/" + std::to_string(r.answers);
        // A run that carries an MI of its own in results_mi has its figure marked as tries.
        if (r.results_mi >= 0) right += " Versuche";
        out +=
            "<tr><td>" + when + "</td><td>" + esc(task_set_title(r.set)) + "</td><td class=\"n\">";
        out += right + "</td><td class=\"n\">" + format_mi(run_mi(r)) + "</td></tr>\n";
    }
    // Closes the last table, which is open only if there was a run to list.
    out += std::string(listed.empty() ? "" : "</tbody></table>\n") + "</div>\n";
    out += "</section>\n";
    return out;
}

// The class overview.
std::string class_section(const ClassFigures& c, const ReportContext& at) {
    std::string out = "<section class=\"class\">\n<h1>Klassenübersicht</h1>\n<p class=\"note\">" +
                      esc(dated_title(at)) + " — " + std::to_string(c.rows.size()) +
                      " Kinder. „gesichert“ zählt je Rechenart, die ein Kind geübt hat: von 36 "
                      "Malnehmen und von 64 Teilen (– noch nicht geübt).</p>\n";
    out +=
        "<table class=\"list\"><tr><th>Kind</th><th>Läufe</th><th>letzter MI</th>"
        "<th>gesichert Malnehmen</th><th>gesichert Teilen</th><th>schwächste Aufgaben</th></tr>\n";
    // One row for each pupil, in the order of the class figures. Names come from outside and are
    // escaped; the fact names are made by the program and go in as they are.
    for (const ClassRow& p : c.rows) {
        std::string names;
        // weakest_count tells how many entries of `weakest` to read, so the loop goes by it and
        // not by the size of the container.
        for (std::size_t i = 0; i < p.weakest_count; ++i)
            names += (i > 0 ? ", " : "") + learning::fact_name(p.weakest[i]);
        out += "<tr><td>" + esc(p.name) +
               (p.results_only ? " <span class=\"note\">(nur letzter Lauf)</span>" : "") +
               "</td><td class=\"n\">" + std::to_string(p.runs) + "</td><td class=\"n\">" +
               format_mi(p.latest_mi) + "</td><td class=\"n\">" +
               esc(format_secured_of(p, Operation::times)) + "</td><td class=\"n\">" +
               esc(format_secured_of(p, Operation::divide)) + "</td><td>" + names + "</td></tr>\n";
    }
    out += "</table>\n<h2>Schwächste Aufgaben der Klasse</h2>\n";
    const std::vector<learning::ClassFact> weakest = learning::class_weakest(c.facts);
    if (weakest.empty()) out += "<p class=\"line\">Keine.</p>\n";
    out += "<table class=\"list\">\n";
    // The number of rows is passed along as the class size, the "von 3 Kindern" in the text.
    for (std::size_t i = 0; i < weakest.size() && i < kWeakListed; ++i)
        out += "<tr><td>" + learning::fact_name(weakest[i].fact) + "</td><td>" +
               format_class_fact(weakest[i], c.rows.size()) + "</td></tr>\n";
    out += "</table>\n<h2>Ohne „Üben“ in den letzten 7 Tagen</h2>\n";
    const std::vector<std::string> idle = pupils_not_practising(c.rows, at.today);
    if (idle.empty()) {
        out += "<p class=\"line\">Alle haben in den letzten 7 Tagen mit „Üben“ geübt.</p>\n";
    } else {
        out += "<p class=\"line\">";
        // These entries hold pupils' names, so they are escaped like the names in the table.
        for (std::size_t i = 0; i < idle.size(); ++i) out += (i > 0 ? ", " : "") + esc(idle[i]);
        out += "</p>\n";
    }
    out += "</section>\n";
    return out;
}

}  // namespace

// One entry for each band given, in the order given. The whole list goes to band_limit_text with
// each band, as the text of a limit is worked out with the list at hand. pupil_section adds its
// note before the closing tag, so the paragraph must stay the last thing here.
std::string report_legend_html(std::span<const learning::BandInfo> bands) {
    std::string out = "<p class=\"legend\">";
    for (const learning::BandInfo& b : bands)
        out +=
            legend_entry(band_class(b.band), b.mark, b.name, learning::band_limit_text(b, bands));
    // The slip mark is not a band: a cell shows it beside its band's mark and keeps the band's
    // colour, so this entry has no colour class.
    out += legend_entry("", learning::kSlip.mark, learning::kSlip.name,
                        std::string(learning::kSlip.rule));
    out += "</p>\n";
    return out;
}

// Opens the document and leaves body and html open. The pupils' sections must follow, then
// report_html_tail, which closes both. `c` has to hold the whole class by now, as the overview is
// written here.
std::string report_html_head(const ClassFigures& c, const ReportContext& at) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        esc(dated_title(at)) + "</title>\n<style>" + std::string(kStyle) +
        "</style>\n</head>\n<body>\n";
    // For a single pupil the overview is left out, and the page begins with the pupil's own
    // section.
    if (c.rows.size() > 1) out += class_section(c, at);
    return out;
}

// One section on its own, so that a caller can write the page piece by piece without holding every
// pupil's part at once.
std::string report_html_pupil(const Pupil& p, const ReportContext& at) {
    return pupil_section(p, at);
}

// Closes what report_html_head opened; to be written once, after the last pupil.
std::string report_html_tail() { return "</body>\n</html>\n"; }

// The whole page in one string, made of the same pieces a caller could write one by one. It goes
// through the pupils twice, because the overview at the top needs the figures of the last pupil
// before the first section is written.
std::string report_html(const std::vector<Pupil>& pupils, const ReportContext& at) {
    ClassFigures c;
    for (const Pupil& p : pupils) class_add(c, p, at.today);
    std::string out = report_html_head(c, at);
    for (const Pupil& p : pupils) out += report_html_pupil(p, at);
    out += report_html_tail();
    return out;
}

}  // namespace zolm::report
