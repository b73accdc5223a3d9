// German reasons for errno values; what is not listed keeps its number, so
// that a rare error is still named exactly.
#include "text/error_reason.hpp"

#include <cerrno>

namespace zolm {

std::string error_reason(int error) {
    switch (error) {
    // open() with O_NOFOLLOW fails with ELOOP when the last part of the path is a symbolic link.
    case ELOOP: return "die Datei ist ein symbolischer Link";
    case EISDIR: return "es ist ein Verzeichnis";
    case ENXIO:
    case ENODEV: return "es ist keine gewöhnliche Datei";
    case EACCES:
    case EPERM: return "der Zugriff ist nicht erlaubt";
    case EROFS: return "der Datenträger ist schreibgeschützt";
    case ENOSPC:
    case EDQUOT: return "der Datenträger ist voll";
    case EFBIG: return "die Datei ist zu groß";
    case ENOENT: return "die Datei gibt es nicht";
    case ENOTDIR: return "das Verzeichnis gibt es nicht";
    // A lock that would block, as with flock() and LOCK_NB, fails with EWOULDBLOCK. On Linux that
    // is the same value as EAGAIN, so a label of its own would be a duplicate case there.
    case EAGAIN: return "die Datei ist von einem anderen Programm gesperrt";
    case EIO: return "Ein-/Ausgabefehler des Datenträgers";
    case EMFILE:
    case ENFILE: return "zu viele offene Dateien";
    case ENAMETOOLONG: return "der Name ist zu lang";
    case EEXIST: return "die Datei gibt es schon";
    case ENOMEM: return "zu wenig Arbeitsspeicher";
    case EBUSY: return "die Datei wird gerade benutzt";
    case ETXTBSY: return "die Datei wird gerade ausgeführt";
    // Reached for 0 as well, which gives "Systemfehler Nummer 0".
    default: return "Systemfehler Nummer " + std::to_string(error);
    }
}

}  // namespace zolm
