// The practice sheet: what the next round would practise, written out for
// paper. Each sheet is made from its pupil alone and handed on at once, so
// that a class of any size holds one pupil in memory at a time.
#include "report/report_sheet.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "learning/fact.hpp"
#include "learning/practice_round.hpp"
#include "report/report_format.hpp"
#include "report/report_paths.hpp"
#include "text/name_fold.hpp"
#include "text/random.hpp"

namespace zolm::report {

namespace {

// Black on white, frames and lines only: the same on paper in colour or
// in grey, whatever the print dialog does with backgrounds. A sheet is a
// page of its own.
constexpr std::string_view kSheetStyle =
    "@page{size:A4;margin:14mm 16mm}"
    "body{font-family:sans-serif;margin:0}"
    ".sheet{break-after:page}.sheet:last-child{break-after:auto}"
    "@media screen{.sheet{max-width:178mm;margin:1em auto;padding:12mm;border:1px solid}}"
    "h1{font-size:20pt;margin:0}p{font-size:11pt}h2{font-size:13pt;margin:5mm 0 2mm}"
    "ol{list-style:none;padding:0;display:grid;grid-template-columns:repeat(4,1fr);"
    "column-gap:5mm;font-size:15pt}ol li{height:11mm;line-height:11mm;white-space:nowrap}"
    ".blank{display:inline-block;width:14mm;height:7mm;border-bottom:1.5px solid;"
    "vertical-align:-1mm}.inner{width:9mm}ul{font-size:12pt;line-height:7.5mm}"
    ".warnings li{font-weight:bold}";

// `text` as HTML text, after the filter every name passes.
std::string sheet_escape(const std::string& text) {
    std::string out;
    for (const char ch : report_printable(text)) {
        const std::string_view entity = ch == '&'   ? "&amp;"
                                        : ch == '<' ? "&lt;"
                                        : ch == '>' ? "&gt;"
                                        : ch == '"' ? "&quot;"
                                                    : "";
        if (entity.empty())
            out += ch;
        else
            out += entity;
    }
    return out;
}

// The random source of `p`'s sheet on `today`: the same for the same
// pupil (in any spelling) on the same day.
Random sheet_random(const Pupil& p, Day today) {
    std::uint32_t hash = 2166136261U;  // FNV-1a
    for (const char ch : name_fold(p.name) + "|" + std::to_string(today)) {
        hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619U;
    }
    return Random{(hash ^ (hash >> 24)) & 0xFFFFFF};
}

std::string number(int n) { return std::to_string(n); }

// The exercise of `f` in form `missing` (0: as put up, the blank at its
// end; 1: a number missing), its factors' order or the missing factor
// drawn by `swap`.
SheetExercise exercise_of(const Fact& f, bool missing, bool swap) {
    char before[16];
    char after[16];
    const int product = f.a * f.b;
    const bool divide = f.operation == Operation::divide;
    const int first = swap && !divide ? f.b : f.a;
    const int second = swap && !divide ? f.a : f.b;
    if (!missing) {
        std::snprintf(before, sizeof before,
                      divide ? "%d : %d = " : "%d x %d = ", divide ? product : first,
                      divide ? f.a : second);
        after[0] = '\0';
    } else if (divide) {
        std::snprintf(before, sizeof before, "%d : ", product);
        std::snprintf(after, sizeof after, " = %d", f.b);
    } else if (swap) {  // "_ x 8 = 56"
        before[0] = '\0';
        std::snprintf(after, sizeof after, " x %d = %d", f.b, product);
    } else {  // "7 x _ = 56"
        std::snprintf(before, sizeof before, "%d x ", f.a);
        std::snprintf(after, sizeof after, " = %d", product);
    }
    return {before, after};
}

}  // namespace

Sheet sheet_of(const Pupil& p, const ReportContext& at) {
    Sheet sheet;
    Random r = sheet_random(p, at.today);
    const std::vector<Fact> facts = learning::round_needed(p.model, at.today, kSheetFacts);
    // Each fact twice (its number times two, plus one for the form with a
    // missing number), shuffled; the two of one fact are kept apart.
    std::vector<int> all;
    for (std::size_t i = 0; i < 2 * facts.size(); ++i) all.push_back(static_cast<int>(i));
    for (std::size_t i = all.size(); i > 1; --i)
        std::swap(all[i - 1],
                  all[static_cast<std::size_t>(random_pick(r, static_cast<int>(i)) - 1)]);
    const auto fact = [&all](std::size_t i) { return all[i] / 2; };
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (fact(i) != fact(i - 1)) continue;
        // Swap in a later exercise of another fact; at the end, an earlier
        // one whose neighbours are neither fact.
        std::size_t j = i + 1;
        while (j < all.size() && fact(j) == fact(i - 1)) ++j;
        if (j == all.size()) {
            for (j = 1; j + 1 < i; ++j)
                if (fact(j) != fact(i) && fact(j - 1) != fact(i) && fact(j + 1) != fact(i) &&
                    fact(j) != fact(i - 1))
                    break;
        }
        if (j < all.size() && j + 1 != i) std::swap(all[i], all[j]);
    }
    for (const int e : all)
        sheet.exercises.push_back(exercise_of(facts[static_cast<std::size_t>(e / 2)], e % 2 == 1,
                                              random_pick(r, 2) == 2));
    for (const Fact& f : learning::model_hartnaeckig(p.model)) {
        if (sheet.ways.size() == kSheetWays) break;
        const std::optional<std::string> way = learning::fact_way(p.model, f);
        sheet.ways.push_back(way ? *way
                                 : "Merke: " + learning::fact_name(f) + " = " +
                                       number(learning::fact_answer(f)));
    }
    for (const TypedWrong& w : pupil_typed_wrong(p)) {
        if (sheet.warnings.size() == kSheetWarnings) break;
        sheet.warnings.push_back("Achtung: " + learning::fact_name(w.fact) + " ist nicht " +
                                 number(w.typed));
    }
    return sheet;
}

std::string sheet_html_head(const ReportContext& at) {
    const std::string title =
        "Übungsblatt" + (at.title.empty() ? "" : " – " + at.title) + " – " + format_day(at.today);
    return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           sheet_escape(title) + "</title>\n<style>" + std::string(kSheetStyle) +
           "</style>\n</head>\n<body>\n";
}

std::string sheet_html_pupil(const Pupil& p, const ReportContext& at) {
    const Sheet sheet = sheet_of(p, at);
    std::string out = "<section class=\"sheet\">\n<h1>Übungsblatt für " + sheet_escape(p.name) +
                      "</h1>\n<p>" + format_day(at.today) +
                      (at.title.empty() ? "" : " · " + sheet_escape(at.title)) + "</p>\n";
    if (sheet.exercises.empty()) {
        out += "<p>Heute gibt es hier nichts zu rechnen.</p>\n";
    } else {
        out += "<h2>Rechne! Schreib die fehlende Zahl auf die Linie.</h2>\n<ol>\n";
        for (const SheetExercise& e : sheet.exercises) {
            const bool inner = !e.after.empty();
            out += "<li>" + e.before + "<span class=\"blank" + std::string(inner ? " inner" : "") +
                   "\"></span>" + e.after + "</li>\n";
        }
        out += "</ol>\n";
    }
    if (!sheet.ways.empty()) {
        out += "<h2>Schwierige Aufgaben: so kommst du hin</h2>\n<ul class=\"ways\">\n";
        for (const std::string& way : sheet.ways) out += "<li>" + sheet_escape(way) + "</li>\n";
        out += "</ul>\n";
    }
    if (!sheet.warnings.empty()) {
        out += "<h2>Pass auf!</h2>\n<ul class=\"warnings\">\n";
        for (const std::string& w : sheet.warnings) out += "<li>" + sheet_escape(w) + "</li>\n";
        out += "</ul>\n";
    }
    return out + "</section>\n";
}

std::string sheet_html_tail() { return "</body>\n</html>\n"; }

std::string sheet_html(const std::vector<Pupil>& pupils, const ReportContext& at) {
    std::string out = sheet_html_head(at);
    for (const Pupil& p : pupils) out += sheet_html_pupil(p, at);
    return out + sheet_html_tail();
}

ReportMade sheet_make(FileLayer& files, const std::vector<std::string>& paths,
                      const ReportContext& at, const std::function<void(std::string_view)>& out,
                      std::vector<std::string>& messages) {
    ReportMade made;
    made.all = report_read_each(
        files, paths, at.today,
        [&](Pupil& p) {
            if (made.pupils++ == 0) out(sheet_html_head(at));
            out(sheet_html_pupil(p, at));
        },
        messages);
    if (made.pupils > 0) out(sheet_html_tail());
    return made;
}

}  // namespace zolm::report
