// The figures of a run: time spans between two clock readings, the run's
// duration and its average solving time, the MI. The clock counts seconds
// since midnight and falls back to 0 there, so a span that crosses
// midnight comes out negative as a plain difference; one day is added back
// to it.
#pragma once

namespace zolm {

struct DrillState;

inline constexpr float kSecondsPerDay = 86400.0f;

// Seconds from the reading `from` to the later reading `to`, in single
// precision; a day is added when midnight lies between them.
float elapsed_seconds(float from, float to);

// The run's duration: run end time minus run start time.
float run_duration(const DrillState& d);

// The run's average solving time (the MI): total time per task answered
// right; the solved count must be at least 1.
float run_average(const DrillState& d);

}  // namespace zolm
