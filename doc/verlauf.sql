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
-- Nur der erste Abschnitt (zeilen) ist eigene Sprache von DuckDB: das
-- Lesen der Dateien und das Zerlegen ihres Pfads. Alles danach ist
-- einfaches SQL, das auch eine verteilte SQL-Datenbank über dieselben
-- Dateien ausführt, wenn sie zeilen mit denselben Spalten liefert.

WITH zeilen AS (
    SELECT
        lauf, reihe, nr, aufgabe, antwort, richtig, ms,
        datei,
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
    FROM read_csv('verlauf/**/ZOLM-VERLAUF*.CSV',
                  delim = ';', quote = '', escape = '', header = true,
                  columns = {'lauf': 'VARCHAR', 'reihe': 'VARCHAR', 'nr': 'BIGINT',
                             'aufgabe': 'VARCHAR', 'antwort': 'INTEGER',
                             'richtig': 'INTEGER', 'ms': 'INTEGER'},
                  filename = 'datei', auto_detect = false, ignore_errors = true)
),

-- Jede Antwort mit ihrem Kind: der Name der Datei, sonst ihr Ordner.
-- Eine genannte Datei im eigenen Ordner des Kindes gehört zu dessen Klasse.
antworten AS (
    SELECT
        CASE WHEN genannt <> '' THEN genannt ELSE ortsname END AS name,
        CASE
            WHEN genannt = '' THEN ueber
            WHEN lower(ortsname) = lower(genannt) THEN ueber
            ELSE ort
        END AS ordner,
        lauf, reihe, nr, aufgabe, antwort, richtig, ms
    FROM zeilen
    WHERE dateiname = 'ZOLM-VERLAUF.CSV' OR genannt <> ''
),

-- Die Zeilen, die ein Verlauf schreibt, mit ihrer Aufgabe zerlegt: eine
-- Malaufgabe '6x4', eine Teilaufgabe '24 / 6' oder älter '24:6'.
zerlegt AS (
    SELECT
        ordner, lower(name) AS schluessel, name, lauf, reihe, nr, antwort, richtig, ms,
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
    WHERE lauf LIKE '____-__-__T__:__:__'
      AND SUBSTRING(lauf FROM 6 FOR 2) BETWEEN '01' AND '12'
      AND SUBSTRING(lauf FROM 9 FOR 2) BETWEEN '01' AND '31'
      AND SUBSTRING(lauf FROM 12 FOR 2) BETWEEN '00' AND '23'
      AND SUBSTRING(lauf FROM 15 FOR 2) BETWEEN '00' AND '59'
      AND SUBSTRING(lauf FROM 18 FOR 2) BETWEEN '00' AND '59'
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
gerechnet AS (
    SELECT z.*,
           CAST(links AS INTEGER) AS a,
           CAST(rechts AS INTEGER) AS b
    FROM zerlegt z
    WHERE rechts BETWEEN '2' AND '9' AND LENGTH(rechts) = 1
      AND SUBSTRING(links FROM 1 FOR 1) BETWEEN '0' AND '9'
      AND (LENGTH(links) = 1 OR SUBSTRING(links FROM 2 FOR 1) BETWEEN '0' AND '9')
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
