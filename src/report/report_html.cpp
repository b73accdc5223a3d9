// The HTML report: one page that loads nothing (inline CSS, inline SVG),
// the class overview first and then one pupil per printed A4 page. Cells
// carry the band mark as well as its colour, for a black-and-white print.
#include <cstdio>

#include "report/report_format.hpp"
#include "report/report_output.hpp"

namespace zolm::report {

namespace {

constexpr std::size_t kRunsListed = 12;
constexpr std::size_t kWeakListed = 10;

constexpr const char* kStyle = R"(
@page { size: A4; margin: 14mm; }
body { font-family: "DejaVu Sans", Arial, sans-serif; color: #222; margin: 2em auto; max-width: 60em; padding: 0 1em; }
h1 { font-size: 1.6em; margin: 0 0 .3em; }
h2 { font-size: 1.15em; margin: 1.2em 0 .4em; }
section { margin-bottom: 3em; }
section.pupil { break-before: page; page-break-before: always; }
section.pupil:first-of-type { break-before: auto; page-break-before: auto; }
.note { color: #555; font-size: .9em; }
.grids { display: flex; flex-wrap: wrap; gap: 1.5em; }
table { border-collapse: collapse; }
table.grid td, table.grid th { width: 2.9em; height: 1.9em; text-align: center; font-size: .85em; }
table.grid td { border: 1px solid #fff; }
table.grid th { color: #555; font-weight: normal; }
table.list td, table.list th { padding: .2em .7em; text-align: left; border-bottom: 1px solid #ddd; font-size: .9em; }
table.list td.n { text-align: right; }
.b0 { background: #7cc47f; } .b1 { background: #cfe8a9; } .b2 { background: #ffe36e; }
.b3 { background: #ffb066; } .b4 { background: #ef6f6c; color: #fff; } .b5 { background: #f1f1f1; color: #999; }
.legend span { display: inline-block; padding: .15em .5em; margin: .15em .3em .15em 0; font-size: .85em; }
.mark { font-weight: bold; margin-right: .15em; }
svg { max-width: 100%; }
@media print { body { margin: 0; max-width: none; } section { margin-bottom: 0; } }
)";

// `text` with the characters that HTML gives a meaning escaped, after the
// filter of the text report: a bidirectional override would turn the
// page's text round as it does a terminal's.
std::string esc(const std::string& text) {
    std::string out;
    for (const char ch : report_printable(text)) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// The CSS class of a band.
std::string band_class(Band band) { return "b" + std::to_string(static_cast<int>(band)); }

// The legend of the bands.
std::string legend() {
    std::string out = "<p class=\"legend\">";
    const char* limits[] = {" (bis 2 s)",
                            " (bis 3 s)",
                            " (bis 6 s)",
                            " (über 6 s)",
                            " (falsch unter den letzten drei)",
                            ""};
    for (const BandInfo& b : kBands) {
        out += "<span class=\"" + band_class(b.band) + "\"><span class=\"mark\">" +
               std::string(1, b.mark) + "</span>" + std::string(b.name) +
               limits[static_cast<int>(b.band)] + "</span>";
    }
    return out + "</p>\n";
}

// A grid of one table.
std::string grid(const Pupil& p, Operation op) {
    std::string out = "<table class=\"grid\"><caption>";
    out += op == Operation::times ? "Malnehmen (Zeile × Spalte)"
                                  : "Teilen (Zeile: geteilt durch, Spalte: Ergebnis)";
    out += "</caption>\n<tr><th></th>";
    for (int column = 2; column <= 9; ++column) out += "<th>" + std::to_string(column) + "</th>";
    out += "</tr>\n";
    for (int row = 2; row <= 9; ++row) {
        out += "<tr><th>" + std::string(op == Operation::times ? "" : ":") + std::to_string(row) +
               "</th>";
        for (int column = 2; column <= 9; ++column) {
            const Fact f = op == Operation::times
                               ? Fact{op, std::min(row, column), std::max(row, column)}
                               : Fact{op, row, column};
            const FactAnswers& a = pupil_fact(p, f);
            const Band band = fact_band(a);
            std::string title = fact_name(f) + ": " + std::string(band_info(band).name);
            if (a.asked > 0)
                title += ", " + std::to_string(a.asked) + " mal gefragt, " +
                         std::to_string(a.wrong) + " mal falsch";
            out += "<td class=\"" + band_class(band) + "\" title=\"" + esc(title) + "\">";
            if (band != Band::not_practised) {
                out += "<span class=\"mark\">" + std::string(1, band_info(band).mark) + "</span>" +
                       format_cell_seconds(fact_median(a));
            }
            out += "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

// The MI of every kept run as a line per task set.
std::string trend_svg(const Pupil& p) {
    std::vector<std::pair<std::size_t, double>> points;
    double top = 1;
    for (std::size_t i = 0; i < p.runs.size(); ++i) {
        const double mi = run_mi(p.runs[i]);
        if (mi >= 0) top = std::max(top, mi);
    }
    top = std::min(top, 20.0);
    const double width = 640;
    const double height = 180;
    const double left = 40;
    const double bottom = 20;
    const std::size_t n = p.runs.size();
    const auto x_of = [&](std::size_t i) {
        return left + (n < 2 ? 0.5 : static_cast<double>(i) / static_cast<double>(n - 1)) *
                          (width - left - 10);
    };
    const auto y_of = [&](double mi) {
        return 10 + (1 - std::min(mi, top) / top) * (height - bottom - 10);
    };
    char buf[128];
    std::string out =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 640 180\" width=\"640\" "
        "height=\"180\" role=\"img\" aria-label=\"MI je Lauf\">\n";
    for (int step = 0; step <= 4; ++step) {
        const double mi = top * step / 4;
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.0f\" x2=\"630\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>",
                      left, y_of(mi), y_of(mi));
        out += buf;
        std::snprintf(buf, sizeof buf,
                      "<text x=\"%.0f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\" "
                      "fill=\"#555\">%.1f</text>\n",
                      left - 5, y_of(mi) + 4, mi);
        out += buf;
    }
    const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                             "#ff7f0e", "#8c564b", "#17becf"};
    const char* sets[] = {"M1", "M2", "M3", "M4", "T1", "T2", "T3"};
    double label_x = left;
    for (int s = 0; s < 7; ++s) {
        std::string path;
        std::string dots;
        for (std::size_t i = 0; i < n; ++i) {
            const Run& r = p.runs[i];
            if (std::string(r.set, 2) != sets[s] || run_mi(r) < 0) continue;
            std::snprintf(buf, sizeof buf, "%s%.1f,%.1f", path.empty() ? "" : " ", x_of(i),
                          y_of(run_mi(r)));
            path += buf;
            std::snprintf(buf, sizeof buf,
                          "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\" fill=\"%s\"/>", x_of(i),
                          y_of(run_mi(r)), colours[s]);
            dots += buf;
        }
        if (path.empty()) continue;
        out += "<polyline fill=\"none\" stroke=\"" + std::string(colours[s]) +
               "\" stroke-width=\"1.5\" points=\"" + path + "\"/>";
        out += dots + "\n";
        std::snprintf(buf, sizeof buf,
                      "<text x=\"%.0f\" y=\"176\" font-size=\"11\" fill=\"%s\">— %s</text>\n",
                      label_x, colours[s], sets[s]);
        out += buf;
        label_x += 50;
    }
    out +=
        "<text x=\"630\" y=\"176\" font-size=\"11\" text-anchor=\"end\" fill=\"#555\">Läufe, "
        "älteste links</text>\n";
    return out + "</svg>\n";
}

// One pupil's section.
std::string pupil_section(const Pupil& p) {
    std::string out = "<section class=\"pupil\">\n<h1>" + esc(p.name) +
                      "</h1>\n<p class=\"note\">Quelle: " + esc(p.source);
    if (p.results_only) out += " — <strong>nur letzter Lauf, ohne richtig/falsch</strong>";
    out += "</p>\n<div class=\"grids\">\n" + grid(p, Operation::times) +
           grid(p, Operation::divide) + "</div>\n";
    out +=
        "<p class=\"note\">Jedes Feld zeigt den Median der letzten drei Antworten in "
        "Sekunden.</p>\n" +
        legend();

    out += "<h2>Als Nächstes üben</h2>\n";
    const std::vector<FactView> weak = pupil_weakest(p);
    if (weak.empty()) {
        out += "<p>" +
               std::string(pupil_run_count(p) == 0 ? "Noch keine Antworten."
                                                   : "Alles Geübte ist sicher.") +
               "</p>\n";
    } else {
        out += "<ol>\n";
        for (std::size_t i = 0; i < weak.size() && i < kWeakListed; ++i)
            out += "<li>" + esc(format_weak(weak[i])) + "</li>\n";
        out += "</ol>\n";
    }

    out += "<h2>Läufe (" + std::to_string(pupil_run_count(p)) + ") und MI-Verlauf</h2>\n";
    if (!p.runs.empty()) out += trend_svg(p);
    for (const Trend& t : pupil_trends(p))
        out += "<p>MI-Trend " + t.set + ": " + format_mi(t.first) + " → " + format_mi(t.last) +
               " (" + t.verdict + ", " + std::to_string(t.runs) + " Läufe)</p>\n";
    out +=
        "<table "
        "class=\"list\"><tr><th>Beginn</th><th>Reihe</th><th>Antworten</th><th>richtig</th><th>MI</"
        "th></tr>\n";
    const std::size_t from = p.runs.size() > kRunsListed ? p.runs.size() - kRunsListed : 0;
    for (std::size_t i = p.runs.size(); i > from; --i) {
        const Run& r = p.runs[i - 1];
        out += "<tr><td>" + format_start(r.start) + "</td><td>" + std::string(r.set, 2) +
               "</td><td class=\"n\">" + std::to_string(r.answers) +
               (r.results_mi >= 0 ? " Versuche" : "") + "</td><td class=\"n\">" +
               std::to_string(r.right) + "</td><td class=\"n\">" + format_mi(run_mi(r)) +
               "</td></tr>\n";
    }
    out += "</table>\n";
    if (p.runs.size() > kRunsListed)
        out += "<p class=\"note\">Die neuesten " + std::to_string(kRunsListed) +
               " Läufe, neueste zuerst.</p>\n";
    return out + "</section>\n";
}

// The class overview.
std::string class_section(const std::vector<Pupil>& pupils) {
    std::string out =
        "<section class=\"class\">\n<h1>Klassenübersicht</h1>\n<p class=\"note\">" +
        std::to_string(pupils.size()) +
        " Kinder. „sicher“ zählt die Felder beider Raster (64 Malnehmen, 64 Teilen).</p>\n";
    out +=
        "<table class=\"list\"><tr><th>Kind</th><th>Läufe</th><th>letzter "
        "MI</th><th>sicher</th><th>schwächste Aufgaben</th></tr>\n";
    for (const Pupil& p : pupils) {
        const std::vector<FactView> weak = pupil_weakest(p);
        std::string names;
        for (std::size_t i = 0; i < weak.size() && i < 3; ++i)
            names += (i > 0 ? ", " : "") + fact_name(weak[i].fact);
        out += "<tr><td>" + esc(p.name) +
               (p.results_only ? " <span class=\"note\">(nur letzter Lauf)</span>" : "") +
               "</td><td class=\"n\">" + std::to_string(pupil_run_count(p)) +
               "</td><td class=\"n\">" + format_mi(pupil_latest_mi(p)) + "</td><td class=\"n\">" +
               std::to_string(pupil_secure_cells(p)) + " / 128</td><td>" + names + "</td></tr>\n";
    }
    out += "</table>\n<h2>Schwächste Aufgaben der Klasse</h2>\n";
    const std::vector<ClassFact> weakest = class_weakest(pupils);
    if (weakest.empty()) out += "<p>Keine.</p>\n";
    out += "<table class=\"list\">\n";
    for (std::size_t i = 0; i < weakest.size() && i < kWeakListed; ++i)
        out += "<tr><td>" + fact_name(weakest[i].fact) + "</td><td>" +
               format_class_fact(weakest[i], pupils.size()) + "</td></tr>\n";
    return out + "</table>\n</section>\n";
}

}  // namespace

std::string report_html(const std::vector<Pupil>& pupils) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>ZOLM-Bericht</title>\n<style>" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n";
    if (pupils.size() > 1) out += class_section(pupils);
    for (const Pupil& p : pupils) out += pupil_section(p);
    return out + "</body>\n</html>\n";
}

}  // namespace zolm::report
