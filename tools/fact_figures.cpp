// Print, per pupil and fact, the figures the pupil model keeps, as
// zolm-report reads the PATHs given: one tab-separated line per fact tried,
// with the pupil's name, "Malnehmen" or "Teilen", the fact as the history
// writes it (the smaller factor first; "24 / 6"), its tries, the wrong
// tries among them, and the median of its latest three right answers' times
// (empty when none was right). What the class query over the histories is
// held against.
//
// Usage: zolm_fact_figures PATH...
#include <cstdio>
#include <string>
#include <vector>

#include "files/file_layer.hpp"
#include "learning/fact.hpp"
#include "learning/pupil_model.hpp"
#include "report/report_model.hpp"
#include "report/report_paths.hpp"

namespace {

using namespace zolm;

// "4x6", "24 / 6".
std::string history_task(const learning::Fact& f) {
    if (f.operation == Operation::times) return std::to_string(f.a) + "x" + std::to_string(f.b);
    return std::to_string(f.a * f.b) + " / " + std::to_string(f.a);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty()) {
        std::fputs("usage: zolm_fact_figures PATH...\n", stderr);
        return 2;
    }
    std::vector<report::Pupil> pupils;
    std::vector<std::string> messages;
    report::report_read(posix_file_layer(), paths, learning::kNoDay, pupils, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "%s\n", m.c_str());
    for (const report::Pupil& p : pupils) {
        for (int id = 0; id < learning::kFacts; ++id) {
            const learning::Fact f = learning::fact_of_id(id);
            const learning::FactRecord& r = learning::model_fact(p.model, f);
            if (r.tries == 0) continue;
            const std::string median =
                r.right_kept == 0 ? std::string() : std::to_string(learning::fact_median(r));
            std::printf("%s\t%s\t%s\t%u\t%u\t%s\n", p.name.c_str(),
                        f.operation == Operation::times ? "Malnehmen" : "Teilen",
                        history_task(f).c_str(), r.tries, r.wrong_tries, median.c_str());
        }
    }
    return 0;
}
