// Why a file operation failed, in German, for the messages a user reads
// outside the grid (a note on standard error, a report's message). The
// system's own texts are English; the errors users meet get a German
// reason, the rest their errno name with a German lead.
#pragma once

#include <string>

namespace zolm {

// The German reason (UTF-8, lower case start, no full stop) for the errno
// value `error`: "der Datenträger ist voll" for ENOSPC.
std::string error_reason(int error);

}  // namespace zolm
