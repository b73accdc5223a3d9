-- ZOLM: die Zahlen einer ganzen Schule oder vieler Schulen aus den Verläufen,
-- für DuckDB (oder, mit einem anderen ersten Abschnitt, jede SQL-Datenbank).
--
-- Liest jede Datei ZOLM-VERLAUF*.CSV unter dem Ordner verlauf/ des
-- Arbeitsordners, in beliebiger Tiefe, und gibt eine Zeile je Kind und
-- Aufgabe:
--
--   ordner     der Klassenordner unter verlauf/ ("schule-1/3b"; leer, wenn
--              die Kinder gleich unter verlauf/ liegen)
--   schueler   das Kind: aus dem Dateinamen ZOLM-VERLAUF-<Name>.CSV (auch
--              "ZOLM-VERLAUF-<Name> (1).CSV"), sonst der Ordner, in dem
--              ZOLM-VERLAUF.CSV liegt; Namen, die sich nur in Groß- und
--              Kleinschreibung unterscheiden, sind ein Kind
--   kind       'Malnehmen' oder 'Teilen'
--   aufgabe    beim Malnehmen die kleinere Zahl zuerst ('4x6'; 6 x 4 und
--              4 x 6 sind eine Aufgabe), beim Teilen wie im Verlauf
--              ('24 / 6', auch aus dem älteren '24:6')
--   versuche   die erste Antwort auf die Aufgabe in jedem Lauf
--   falsch     davon falsch
--   median_ms  der Median der Zeiten der letzten drei richtigen Antworten
--              (Wiederholungen im selben Lauf mitgezählt); leer, wenn keine
--              richtig war
--
-- Zwei Kinder gleichen Namens in verschiedenen Klassenordnern bleiben zwei.
-- Dieselbe Antwort in zwei Dateien eines Kindes (eine zweite
-- heruntergeladene Kopie) zählt einmal. Zeilen, die keine Zeile eines
-- Verlaufs sind (eine wiederholte Kopfzeile, eine nur zum Teil geschriebene
-- Zeile), werden übergangen.
--
-- Aufruf im Ordner, der verlauf/ enthält:
--   duckdb -csv < verlauf.sql > zahlen.csv
--
-- Ein Verlauf, den eine Tabellenkalkulation als CSV zurückgeschrieben hat
-- (Anführungszeichen um die Felder, lauf als 2026-12-23 14:05 oder
-- 23.12.2026 14:05), wird gelesen wie vom Programm geschrieben.
--
-- Nur die ersten zwei Abschnitte (gelesen, zeilen) sind eigene Sprache von
-- DuckDB: das Lesen der Dateien, das Zerlegen ihres Pfads und der Formen
-- von lauf. Alles danach ist einfaches SQL, das auch eine verteilte
-- SQL-Datenbank über dieselben Dateien ausführt, wenn sie zeilen mit
-- denselben Spalten liefert.

WITH gelesen AS (
    SELECT
        *,
        -- lauf, wie das Programm ihn schreibt (2026-12-23T14:05:07), und wie
        -- eine Tabellenkalkulation ihn zurückschreibt: ein Leerzeichen statt
        -- des T, ohne Sekunden, die Stunde einstellig, oder der Tag zuerst
        -- mit Punkten (23.12.2026 14:05); seine Teile, sonst leer
        regexp_extract(lauf,
            '^([0-9]{1,4})-([0-9]{1,2})-([0-9]{1,2})[T ]([0-9]{1,2}):([0-9]{2})(:([0-9]{2}))?$',
            ['jahr', 'monat', 'tag', 'stunde', 'minute', 'mit_sekunde', 'sekunde']) AS iso,
        regexp_extract(lauf,
            '^([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{1,4}) ([0-9]{1,2}):([0-9]{2})(:([0-9]{2}))?$',
            ['tag', 'monat', 'jahr', 'stunde', 'minute', 'mit_sekunde', 'sekunde']) AS de
    -- Anführungszeichen um ein Feld, wie eine Tabellenkalkulation sie
    -- schreibt, nimmt das Lesen ab; eine Zeile, die keine sieben Felder
    -- passender Art hat, lässt es aus.
    FROM read_csv('verlauf/**/ZOLM-VERLAUF*.CSV',
                  delim = ';', quote = '"', escape = '"', header = true,
                  columns = {'lauf': 'VARCHAR', 'reihe': 'VARCHAR', 'nr': 'BIGINT',
                             'aufgabe': 'VARCHAR', 'antwort': 'INTEGER',
                             'richtig': 'INTEGER', 'ms': 'INTEGER'},
                  filename = 'datei', auto_detect = false, ignore_errors = true)
),

zeilen AS (
    SELECT
        reihe, nr, aufgabe, antwort, richtig, ms,
        -- die Teile von lauf als Ziffern; '0', wo er keiner ist
        CASE WHEN iso.jahr <> '' THEN iso.jahr WHEN de.jahr <> '' THEN de.jahr ELSE '0' END AS jahr,
        CASE WHEN iso.jahr <> '' THEN iso.monat WHEN de.jahr <> '' THEN de.monat ELSE '0' END AS monat,
        CASE WHEN iso.jahr <> '' THEN iso.tag WHEN de.jahr <> '' THEN de.tag ELSE '0' END AS tag,
        CASE WHEN iso.jahr <> '' THEN iso.stunde WHEN de.jahr <> '' THEN de.stunde ELSE '0' END AS stunde,
        CASE WHEN iso.jahr <> '' THEN iso.minute WHEN de.jahr <> '' THEN de.minute ELSE '0' END AS minute,
        CASE WHEN iso.sekunde <> '' THEN iso.sekunde WHEN de.sekunde <> '' THEN de.sekunde
             ELSE '0' END AS sekunde,
        -- der Name aus ZOLM-VERLAUF-<Name>.CSV ohne " (1)"; '' für ZOLM-VERLAUF.CSV
        regexp_replace(
            regexp_extract(parse_filename(datei), '^ZOLM-VERLAUF-(.*)\.CSV$', 1),
            ' \([0-9]+\)$', '') AS genannt,
        parse_filename(datei) AS dateiname,
        -- der Ordner der Datei unter verlauf/, und dessen Name
        regexp_replace(parse_dirpath(datei), '^verlauf/?', '') AS ort,
        parse_filename(parse_dirpath(datei)) AS ortsname,
        -- der Ordner über dem Ordner der Datei, unter verlauf/
        regexp_replace(parse_dirpath(parse_dirpath(datei)), '^verlauf/?', '') AS ueber
    FROM gelesen
),

-- Jede Antwort mit ihrem Kind: der Name der Datei, sonst ihr Ordner.
-- Eine genannte Datei im eigenen Ordner des Kindes gehört zu dessen Klasse.
-- Der Lauf als eine Zahl JJJJMMTThhmmss.
antworten AS (
    SELECT
        CASE WHEN genannt <> '' THEN genannt ELSE ortsname END AS name,
        CASE
            WHEN genannt = '' THEN ueber
            WHEN lower(ortsname) = lower(genannt) THEN ueber
            ELSE ort
        END AS ordner,
        CAST(jahr AS BIGINT) AS j, CAST(monat AS BIGINT) AS mo, CAST(tag AS BIGINT) AS t,
        CAST(stunde AS BIGINT) AS h, CAST(minute AS BIGINT) AS mi, CAST(sekunde AS BIGINT) AS s,
        reihe, nr, aufgabe, antwort, richtig, ms
    FROM zeilen
    WHERE dateiname = 'ZOLM-VERLAUF.CSV' OR genannt <> ''
),

-- Die Zeilen, die ein Verlauf schreibt, mit ihrer Aufgabe zerlegt: eine
-- Malaufgabe '6x4', eine Teilaufgabe '24 / 6' oder älter '24:6'.
zerlegt AS (
    SELECT
        ordner, lower(name) AS schluessel, name,
        ((((j * 100 + mo) * 100 + t) * 100 + h) * 100 + mi) * 100 + s AS lauf,
        reihe, nr, antwort, richtig, ms,
        CASE WHEN aufgabe LIKE '_x_' THEN 'Malnehmen' ELSE 'Teilen' END AS kind,
        CASE
            WHEN aufgabe LIKE '_x_' THEN SUBSTRING(aufgabe FROM 1 FOR 1)
            ELSE SUBSTRING(REPLACE(aufgabe, ':', ' / ') FROM 1
                           FOR POSITION(' / ' IN REPLACE(aufgabe, ':', ' / ')) - 1)
        END AS links,
        CASE
            WHEN aufgabe LIKE '_x_' THEN SUBSTRING(aufgabe FROM 3 FOR 1)
            ELSE SUBSTRING(REPLACE(aufgabe, ':', ' / ')
                           FROM POSITION(' / ' IN REPLACE(aufgabe, ':', ' / ')) + 3)
        END AS rechts
    FROM antworten
    WHERE j >= 1000 AND mo BETWEEN 1 AND 12 AND t BETWEEN 1 AND 31
      AND h <= 23 AND mi <= 59 AND s <= 59
      AND reihe IN ('M1', 'M2', 'M3', 'M4', 'T1', 'T2', 'T3', 'U', 'U0')
      AND nr >= 1
      AND antwort BETWEEN 0 AND 99
      AND richtig IN (0, 1)
      AND ms BETWEEN 0 AND 99000
      AND (aufgabe LIKE '_x_' OR aufgabe LIKE '_ / _' OR aufgabe LIKE '__ / _'
           OR aufgabe LIKE '_:_' OR aufgabe LIKE '__:_')
),

-- Nur Aufgaben des kleinen Einmaleins, in der Reihe ihrer Rechenart, mit
-- dem Feld richtig passend zur Antwort.
-- Ziffern werden erst zu Zahlen, wenn sie Ziffern sind, in welcher
-- Reihenfolge eine Datenbank die Bedingungen auch prüft.
geprueft AS (
    SELECT z.*,
           LENGTH(rechts) = 1 AND rechts BETWEEN '2' AND '9' AS rechts_ziffer,
           LENGTH(links) BETWEEN 1 AND 2
               AND SUBSTRING(links FROM 1 FOR 1) BETWEEN '0' AND '9'
               AND (LENGTH(links) = 1 OR SUBSTRING(links FROM 2 FOR 1) BETWEEN '0' AND '9')
               AS links_ziffern
    FROM zerlegt z
),

gerechnet AS (
    SELECT g.*,
           CAST(CASE WHEN links_ziffern THEN links ELSE '0' END AS INTEGER) AS a,
           CAST(CASE WHEN rechts_ziffer THEN rechts ELSE '0' END AS INTEGER) AS b
    FROM geprueft g
    WHERE rechts_ziffer AND links_ziffern
      AND (kind = 'Teilen' OR links BETWEEN '2' AND '9')
      AND (reihe NOT LIKE 'M%' OR kind = 'Malnehmen')
      AND (reihe NOT LIKE 'T%' OR kind = 'Teilen')
),

aufgaben AS (
    SELECT
        ordner, schluessel, name, lauf, nr, kind, antwort, richtig, ms,
        CASE
            WHEN kind = 'Malnehmen' AND a <= b
                THEN CAST(a AS VARCHAR(2)) || 'x' || CAST(b AS VARCHAR(2))
            WHEN kind = 'Malnehmen'
                THEN CAST(b AS VARCHAR(2)) || 'x' || CAST(a AS VARCHAR(2))
            ELSE CAST(a AS VARCHAR(2)) || ' / ' || CAST(b AS VARCHAR(2))
        END AS aufgabe,
        CASE WHEN kind = 'Malnehmen' AND a > b THEN b ELSE a END AS erste,
        CASE WHEN kind = 'Malnehmen' AND a > b THEN a ELSE b END AS zweite,
        CASE WHEN kind = 'Malnehmen' THEN a * b ELSE a / b END AS ergebnis
    FROM gerechnet
    WHERE kind = 'Malnehmen'
       OR (MOD(a, b) = 0 AND a / b BETWEEN 2 AND 9)
),

-- Jede Antwort einmal, auch wenn zwei Dateien eines Kindes sie halten.
einmal AS (
    SELECT DISTINCT ordner, schluessel, lauf, nr, kind, aufgabe, erste, zweite, antwort,
                    richtig, ms
    FROM aufgaben
    WHERE richtig = CASE WHEN antwort = ergebnis THEN 1 ELSE 0 END
),

-- Die erste Antwort auf eine Aufgabe in einem Lauf ist ihr Versuch; von den
-- richtigen Antworten zählen die letzten drei für die Zeit.
gereiht AS (
    SELECT
        e.*,
        ROW_NUMBER() OVER (PARTITION BY ordner, schluessel, kind, aufgabe, lauf
                           ORDER BY nr) AS im_lauf,
        CASE WHEN richtig = 1 THEN
            ROW_NUMBER() OVER (PARTITION BY ordner, schluessel, kind, aufgabe, richtig
                               ORDER BY lauf DESC, nr DESC)
        END AS zuletzt_richtig
    FROM einmal e
),

je_aufgabe AS (
    SELECT
        ordner, schluessel, kind, aufgabe, erste, zweite,
        SUM(CASE WHEN im_lauf = 1 THEN 1 ELSE 0 END) AS versuche,
        SUM(CASE WHEN im_lauf = 1 AND richtig = 0 THEN 1 ELSE 0 END) AS falsch,
        COUNT(CASE WHEN zuletzt_richtig <= 3 THEN ms END) AS zeiten,
        MIN(CASE WHEN zuletzt_richtig <= 3 THEN ms END) AS kuerzeste,
        MAX(CASE WHEN zuletzt_richtig <= 3 THEN ms END) AS laengste,
        SUM(CASE WHEN zuletzt_richtig <= 3 THEN ms END) AS summe
    FROM gereiht
    GROUP BY ordner, schluessel, kind, aufgabe, erste, zweite
),

-- Der Name des Kindes; schreiben ihn seine Dateien verschieden, der im
-- Alphabet erste.
namen AS (
    SELECT ordner, schluessel, MIN(name) AS schueler
    FROM aufgaben
    GROUP BY ordner, schluessel
)

SELECT
    j.ordner,
    n.schueler,
    j.kind,
    j.aufgabe,
    j.versuche,
    j.falsch,
    CASE j.zeiten
        WHEN 0 THEN NULL
        WHEN 1 THEN j.kuerzeste
        WHEN 2 THEN CAST(FLOOR((j.kuerzeste + j.laengste) / 2.0) AS INTEGER)
        ELSE j.summe - j.kuerzeste - j.laengste
    END AS median_ms
FROM je_aufgabe j
JOIN namen n ON n.ordner = j.ordner AND n.schluessel = j.schluessel
ORDER BY j.ordner, n.schueler, j.kind, j.erste, j.zweite;
