// The report's two outputs: text for a terminal (grids in colour, 80
// columns) or for a pipe (the same without colour), and one self-contained
// HTML page for a browser and for printing on A4.
#pragma once

#include <string>
#include <vector>

#include "report/report_model.hpp"

namespace zolm::report {

// The text report of `pupils` (UTF-8): with several pupils the class
// overview first, then each pupil; ANSI colours when `colour`.
std::string report_text(const std::vector<Pupil>& pupils, bool colour);

// The HTML page of `pupils` (UTF-8).
std::string report_html(const std::vector<Pupil>& pupils);

}  // namespace zolm::report
