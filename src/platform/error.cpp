/*
 * Looks up the text for an error number in one switch; the views point at string literals, so they
 * stay valid for the whole run.
 */
#include "platform/error.hpp"

namespace zolm {

std::string_view error_message(int number) {
    switch (number) {
    case 5: return "Unzulässiger Funktionsaufruf";
    case 52: return "Falscher Dateiname oder Dateinummer";
    case 53: return "Datei nicht gefunden";
    case 54: return "Falscher Dateimodus";
    case 55: return "Datei bereits geöffnet";
    case 57: return "Geräte-E/A-Fehler";
    case 61: return "Diskette/Festplatte voll";
    case 62: return "Eingabe nach Dateiende";
    case 67: return "Zu viele Dateien";
    case 68: return "Gerät nicht verfügbar";
    case 70: return "Zugriff nicht gestattet";
    case 71: return "Diskette nicht bereit";
    case 72: return "Datenträgerfehler";
    case 75: return "Pfad-/Datei-Zugriffsfehler";
    case 76: return "Pfad nicht gefunden";
    // Gaps in the numbering, such as 56 or 69, end here too; data() is then null, so test empty()
    // first.
    default: return {};
    }
}

}  // namespace zolm
