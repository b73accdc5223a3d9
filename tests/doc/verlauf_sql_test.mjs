// The class query doc/verlauf.sql in DuckDB over a generated class of two
// schools, held fact for fact against the pupil model's own figures for
// the same files (zolm_fact_figures, which reads them as zolm-report does).
//
// The class: histories written by the program in pupils' folders, the
// page's downloads named after their pupil (in the class folder, in the
// pupil's own folder, and a browser's second copy "(1)" that repeats the
// first one's answers), one history in the older "24:6" form, one saved
// back by a spreadsheet, learning-mode repeats with the factors swapped, a
// header line met again, a line cut short, a line whose richtig does not
// fit its answer, zeros and bytes that are no UTF-8, an empty file, and two
// pupils of one name in two schools.
//
// Usage: node verlauf_sql_test.mjs FIGURES DUCKDB_FOLDER SQL_FILE
// Ends with 77 (skipped) when DUCKDB_FOLDER holds no DuckDB: make
// deps-duckdb installs it there.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const [figures, duckdbFolder, sqlFile] = process.argv.slice(2).map((a) => path.resolve(a));
if (!figures || !duckdbFolder || !sqlFile) {
    console.error('usage: verlauf_sql_test.mjs FIGURES DUCKDB_FOLDER SQL_FILE');
    process.exit(2);
}
let duckdb;
try {
    duckdb = createRequire(path.join(path.resolve(duckdbFolder), 'package.json'))('@duckdb/node-api');
} catch {
    console.log(`SKIP: no DuckDB in ${duckdbFolder} (make deps-duckdb installs it)`);
    process.exit(77);
}

const failures = [];
const fail = (text) => failures.push(text);

// A small seeded random source, so that every run writes the same class.
let seed = 20270102;
const random = () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
const pick = (list) => list[Math.floor(random() * list.length)];
const between = (low, high) => low + Math.floor(random() * (high - low + 1));

const HEADER = 'lauf;reihe;nr;aufgabe;antwort;richtig;ms';
const two = (n) => String(n).padStart(2, '0');

// The lines of `runs` runs of one pupil from `day` on, each run on a day of
// its own; `oldForm` writes divisions as "24:6". A pupil who gets a fact
// wrong sees it again at once with the factors swapped, as the learning
// mode does.
function pupilLines(runs, firstDay, { oldForm = false, weak = 0.2 } = {}) {
    const lines = [];
    for (let run = 0; run < runs; ++run) {
        const day = firstDay + run;
        const lauf = `2026-11-${two(day)}T${two(between(8, 15))}:${two(between(0, 59))}:${two(between(0, 59))}`;
        const reihe = pick(['M1', 'M2', 'M3', 'M4', 'T1', 'T2', 'T3', 'U', 'U']);
        let nr = 0;
        const answer = (task, right) => {
            const typed = right ? task.result : (task.result + between(1, 9)) % 100;
            const ms = between(40, 900) * 10;
            lines.push(`${lauf};${reihe};${++nr};${task.text};${typed};${right ? 1 : 0};${ms}`);
        };
        for (let i = 0; i < between(6, 14); ++i) {
            const a = between(2, 9);
            const b = between(2, 9);
            let task;
            let again;
            if (reihe[0] === 'M' || (reihe === 'U' && random() < 0.5)) {
                task = { text: `${a}x${b}`, result: a * b };
                again = { text: `${b}x${a}`, result: a * b };
            } else {
                const sign = oldForm ? ':' : ' / ';
                task = { text: `${a * b}${sign}${a}`, result: b };
                again = task;
            }
            const right = random() >= weak;
            answer(task, right);
            if (!right) answer(again, random() < 0.7);
        }
    }
    return lines;
}

function writeHistory(file, lines, tail = '') {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, [HEADER, ...lines].join('\n') + '\n' + tail);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolm-verlauf-sql-'));
try {
    const school1 = path.join(work, 'verlauf', 'schule-1', '3a');
    const school2 = path.join(work, 'verlauf', 'schule-2', '3a');
    for (const [name, options] of [['Anna', {}], ['Ben', { weak: 0.4 }], ['Cem', {}],
                                   ['Özlem', { weak: 0.05 }], ['Emil', { oldForm: true }]]) {
        writeHistory(path.join(school1, name, 'ZOLM-VERLAUF.CSV'), pupilLines(10, 1, options));
    }
    // Damage the reader passes over: a header met again, a line whose
    // richtig does not fit its answer, and a last line cut short.
    const cem = path.join(school1, 'Cem', 'ZOLM-VERLAUF.CSV');
    const cemLines = fs.readFileSync(cem, 'utf8').trimEnd().split('\n');
    cemLines.splice(5, 0, HEADER);
    cemLines.splice(9, 0, '2026-11-01T09:00:00;M1;99;3x4;12;0;1200');
    fs.writeFileSync(cem, cemLines.join('\n') + '\n2026-11-30T09:00:00;M1;1;7x');
    // A history kept in a spreadsheet and saved back as CSV: every field in
    // quotes, lauf with a blank for the T, or day first with points and
    // without its seconds, the hour in one digit.
    const sheetLines = pupilLines(8, 2).map((line) => {
        const fields = line.split(';');
        const [date, time] = fields[0].split('T');
        const [y, m, d] = date.split('-');
        const [hh, mm] = time.split(':');
        // The runs of odd days in the one form, of even days in the other.
        fields[0] = Number(d) % 2 ? `${date} ${time}` : `${d}.${m}.${y} ${Number(hh)}:${mm}`;
        return fields.map((f) => `"${f}"`).join(';');
    });
    writeHistory(path.join(school1, 'Hanna', 'ZOLM-VERLAUF.CSV'), sheetLines);
    // Damaged stretches the reader passes over: zeros a power loss left,
    // and bytes that are no UTF-8.
    const anna = path.join(school1, 'Anna', 'ZOLM-VERLAUF.CSV');
    const annaLines = fs.readFileSync(anna, 'utf8').trimEnd().split('\n');
    fs.writeFileSync(anna, Buffer.concat([
        Buffer.from(annaLines.slice(0, 7).join('\n') + '\n'), Buffer.alloc(300),
        Buffer.from('\n' + annaLines.slice(7, 15).join('\n') + '\n'), Buffer.from([0xff, 0xfe, 0x3b, 0x80]),
        Buffer.from('\n' + annaLines.slice(15).join('\n') + '\n')]));
    // The page's downloads: one in the class folder, and a browser's second
    // copy of it made later, which holds the first one's answers again.
    const frida = pupilLines(12, 3, { weak: 0.3 });
    writeHistory(path.join(school1, 'ZOLM-VERLAUF-Frida.CSV'), frida.slice(0, Math.floor(frida.length / 2)));
    writeHistory(path.join(school1, 'ZOLM-VERLAUF-Frida (1).CSV'), frida);
    // A pupil with no answer yet: the history came into being empty.
    fs.mkdirSync(path.join(school1, 'Gül'), { recursive: true });
    fs.writeFileSync(path.join(school1, 'Gül', 'ZOLM-VERLAUF.CSV'), '');
    // Another Anna in another school; a Ben whose download lies in his own
    // folder beside the history the program wrote there.
    writeHistory(path.join(school2, 'anna', 'ZOLM-VERLAUF.CSV'), pupilLines(8, 10, { weak: 0.5 }));
    writeHistory(path.join(school2, 'Ben', 'ZOLM-VERLAUF.CSV'), pupilLines(6, 1));
    writeHistory(path.join(school2, 'Ben', 'ZOLM-VERLAUF-Ben.CSV'), pupilLines(6, 12));

    // The model's figures, class folder by class folder.
    const key = (ordner, name, kind, aufgabe) => [ordner, name.toLowerCase(), kind, aufgabe].join('|');
    const expected = new Map();
    for (const [ordner, folder] of [['schule-1/3a', school1], ['schule-2/3a', school2]]) {
        const out = execFileSync(figures, [folder], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
        for (const line of out.trimEnd().split('\n')) {
            const [name, kind, aufgabe, versuche, falsch, median] = line.split('\t');
            expected.set(key(ordner, name, kind, aufgabe), { versuche, falsch, median });
        }
    }

    // DuckDB's own words stand only in the reading of the files: after it
    // the query is plain SQL.
    const sql = fs.readFileSync(sqlFile, 'utf8');
    const reading = sql.indexOf('\nantworten AS (');
    if (reading < 0) fail('the query has no part antworten');
    const plain = sql.slice(Math.max(reading, 0));
    for (const word of ['read_csv', 'regexp_', 'parse_', 'split_part', 'list_', 'struct', '::', 'ILIKE', 'QUALIFY']) {
        if (plain.toLowerCase().includes(word.toLowerCase())) fail(`${word} after the reading of the files`);
    }

    // The query's figures, run where verlauf/ lies.
    process.chdir(work);
    const instance = await duckdb.DuckDBInstance.create(':memory:');
    const connection = await instance.connect();
    const reader = await connection.runAndReadAll(sql);
    const columns = reader.columnNames();
    const wanted = ['ordner', 'schueler', 'kind', 'aufgabe', 'versuche', 'falsch', 'median_ms'];
    if (columns.join(',') !== wanted.join(',')) fail(`columns ${columns.join(',')}, not ${wanted.join(',')}`);
    const rows = reader.getRowObjectsJson();
    const got = new Map();
    for (const row of rows) {
        const k = key(row.ordner, row.schueler, row.kind, row.aufgabe);
        if (got.has(k)) fail(`two rows for ${k}`);
        got.set(k, { versuche: String(row.versuche), falsch: String(row.falsch),
                     median: row.median_ms === null ? '' : String(row.median_ms) });
    }

    for (const [k, want] of expected) {
        const have = got.get(k);
        if (!have) {
            fail(`no row for ${k}`);
        } else if (have.versuche !== want.versuche || have.falsch !== want.falsch || have.median !== want.median) {
            fail(`${k}: query ${JSON.stringify(have)}, model ${JSON.stringify(want)}`);
        }
    }
    for (const k of got.keys()) if (!expected.has(k)) fail(`row ${k} is no fact the model has`);

    // The class is what it is meant to be: both schools' Annas, the older
    // form read, facts missed and repeated, and no pupil from the empty file.
    const pupils = new Set([...expected.keys()].map((k) => k.split('|').slice(0, 2).join('|')));
    for (const p of ['schule-1/3a|anna', 'schule-2/3a|anna', 'schule-1/3a|frida', 'schule-2/3a|ben',
                     'schule-1/3a|özlem', 'schule-1/3a|emil', 'schule-1/3a|hanna']) {
        if (!pupils.has(p)) fail(`the model has no pupil ${p}`);
    }
    if (pupils.size !== 9) fail(`the model has ${pupils.size} pupils, not 9`);
    const values = [...expected.values()];
    if (!values.some((v) => Number(v.falsch) > 0)) fail('no fact was ever missed');
    if (![...expected.keys()].some((k) => k.startsWith('schule-1/3a|emil|Teilen|'))) fail('Emil has no division');
    if (!values.some((v) => v.median === '')) fail('every fact had a right answer');
    if (rows.length < 150) fail(`only ${rows.length} rows`);

    console.log(`${expected.size} facts of ${pupils.size} pupils compared`);
} finally {
    fs.rmSync(work, { recursive: true, force: true });
}

if (failures.length > 0) {
    for (const f of failures.slice(0, 30)) console.log(`FAIL: ${f}`);
    process.exit(1);
}
console.log('verlauf.sql: every figure as the model has it');
