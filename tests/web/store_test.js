// The page's storage under node, against the in-memory IndexedDB stand-in:
// the history's pieces, the write queue, other tabs' lines taken over, the
// retries on a full disk and a refused storage, each as the page's tabs
// would meet them. Run: node --test tests/web/
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const zolmStore = require('../../src/web/store.js');
const { IndexedDBStandIn } = require('./indexeddb_stand_in.js');

const HISTORY = 'ZOLM-VERLAUF.CSV';
const RESULTS = 'ZOLM.TXT';
const HEADER = 'lauf;reihe;nr;aufgabe;antwort;richtig;ms\n';
const FULL = 'der Datenträger ist voll';
const REFUSED = 'der Datenträger ist schreibgeschützt';

const encode = (text) => new TextEncoder().encode(text);
const decode = (bytes) => (bytes === null ? null : new TextDecoder().decode(bytes));

function joined(first, second) {
  const bytes = new Uint8Array(first.length + second.length);
  bytes.set(first);
  bytes.set(second, first.length);
  return bytes;
}

function answer(n, run) {
  return (run || '1993-06-15T10:00:00') + ';M1;' + n + '; 7 x  3;21;1;2000\n';
}

// One tab of the page: its folder in memory, its timers (run by the test),
// and the other tabs it tells, as a BroadcastChannel does, a turn later.
function openTab(standIn, tabs) {
  const tab = { files: new Map(), timers: [], notes: 0 };
  tab.store = zolmStore.create({
    indexedDB: standIn,
    IDBKeyRange: standIn.IDBKeyRange,
    folder: {
      read(name, offset, end) {
        const bytes = tab.files.get(name);
        if (!bytes) return null;
        const stop = end === undefined ? bytes.length : Math.min(end, bytes.length);
        return bytes.slice(Math.min(offset || 0, stop), stop);
      },
      write(name, bytes) { tab.files.set(name, bytes.slice()); }
    },
    post(message) {
      for (const other of tabs || []) {
        if (other !== tab) setImmediate(() => other.store.heard(structuredClone(message)));
      }
    },
    changed() { tab.notes += 1; },
    later(work) {
      tab.timers.push(work);
      return tab.timers.length;
    },
    isName: (name) => /^[\p{L}\p{Nd}]+$/u.test(name)
  });
  tab.store.names({ history: HISTORY, results: RESULTS });
  tab.store.texts({ header: HEADER, full: FULL, refused: REFUSED });
  // The program appends a line: the header comes with the history's first.
  tab.append = (line) => {
    const before = tab.files.get(HISTORY);
    const bytes = encode(before ? line : HEADER + line);
    tab.files.set(HISTORY, before ? joined(before, bytes) : bytes);
    tab.store.append(bytes);
  };
  tab.history = () => decode(tab.files.get(HISTORY) || null);
  // The timers due now, run as the clock would.
  tab.tick = () => {
    const due = tab.timers.splice(0);
    due.forEach((work) => work());
  };
  if (tabs) tabs.push(tab);
  return tab;
}

// Until every storage step queued so far, and those they queue, are done.
async function settled(...tabs) {
  for (let round = 0; round < 3; ++round) {
    for (const tab of tabs) await tab.store.settled();
    await new Promise((resolve) => setImmediate(resolve));
  }
}

// Pupil `pupil`'s file `name` as stored: its records joined in key order;
// a piece whose key is not the length up to its last byte throws.
function stored(standIn, pupil, name) {
  let text = null;
  let length = 0;
  for (const [key, value] of standIn.records('files')) {
    if (key[0] !== pupil || key[1] !== name) continue;
    const bytes = new Uint8Array(value);
    length += bytes.length;
    if (key.length === 3) assert.equal(key[2], length, 'piece ' + JSON.stringify(key));
    text = (text || '') + decode(bytes);
  }
  return text;
}

function historyKeys(standIn, pupil) {
  return standIn.records('files').map(([key]) => key)
    .filter((key) => key[0] === pupil && key[1] === HISTORY);
}

// Store `lines` as pieces of `pupil`'s history after its first `after`
// bytes, one a line, as a tab that tells nothing would.
function putPieces(standIn, pupil, lines, after) {
  let end = after;
  for (const line of lines) {
    const bytes = encode(line);
    end += bytes.length;
    standIn.putRecord('files', [pupil, HISTORY, end], bytes.buffer);
  }
  return end;
}

test('each answer is a piece of its own after the stored history, read back whole', async () => {
  const standIn = new IndexedDBStandIn();
  const tab = openTab(standIn);
  assert.equal(await tab.store.open('Anna'), 0);
  tab.append(answer(1));
  tab.append(answer(2));
  await settled(tab);
  assert.equal(stored(standIn, 'Anna', HISTORY), HEADER + answer(1) + answer(2));
  assert.ok(historyKeys(standIn, 'Anna').length >= 1);
  assert.equal(tab.store.note(), '');
  const again = openTab(standIn);
  assert.equal(await again.store.open('Anna'), 0);
  assert.equal(again.history(), HEADER + answer(1) + answer(2));
  // The page holds a pupil's files only: another's are not read.
  const other = openTab(standIn);
  await other.store.open('Ben');
  assert.equal(other.history(), null);
});

test('a results file replaces the old one whole, and another tab reads it back', async () => {
  const standIn = new IndexedDBStandIn();
  const tabs = [];
  const first = openTab(standIn, tabs);
  const second = openTab(standIn, tabs);
  await first.store.open('Anna');
  await second.store.open('Anna');
  assert.equal(await first.store.save(RESULTS, encode('first run\r\n')), 0);
  assert.equal(await first.store.save(RESULTS, encode('second\r\n')), 0);
  await settled(first, second);
  assert.equal(stored(standIn, 'Anna', RESULTS), 'second\r\n');
  assert.equal(decode(second.files.get(RESULTS)), 'second\r\n');
  assert.deepEqual(await first.store.files('Anna'),
                   { results: encode('second\r\n'), history: null });
});

test('a save that the storage refuses fails as on a full or write-protected medium', async (t) => {
  const cases = [
    ['QuotaExceededError', 1, 'a full disk'],
    ['InvalidStateError', 2, 'any other refusal'],
    ['SecurityError', 2, 'storage blocked for the site'],
  ];
  for (const [error, want, what] of cases) {
    await t.test(what, async () => {
      const standIn = new IndexedDBStandIn();
      const tab = openTab(standIn);
      await tab.store.open('Anna');
      assert.equal(await tab.store.save(RESULTS, encode('old\r\n')), 0);
      standIn.faults.put = () => error;
      assert.equal(await tab.store.save(RESULTS, encode('new\r\n')), want);
      assert.equal(stored(standIn, 'Anna', RESULTS), 'old\r\n');
      // The steps after a failed one still run.
      standIn.faults.put = null;
      assert.equal(await tab.store.save(RESULTS, encode('later\r\n')), 0);
      assert.equal(stored(standIn, 'Anna', RESULTS), 'later\r\n');
    });
  }
});

test('storage refused at the start keeps the files in memory and says what is missing', async () => {
  const standIn = new IndexedDBStandIn();
  standIn.faults.open = 'SecurityError';
  const tab = openTab(standIn);
  assert.equal(await tab.store.open('Anna'), 2);
  assert.equal(tab.store.refused, true);
  tab.append(answer(1));
  await settled(tab);
  assert.equal(tab.store.note(), 'Der Verlauf ' + HISTORY + ' konnte nicht geschrieben werden: ' +
               REFUSED + ' (1 Antwort fehlt darin)');
  assert.equal(await tab.store.save(RESULTS, encode('run\r\n')), 2);
  assert.equal(tab.timers.length, 0);  // nothing is tried again
});

test('answers on a full disk stay in memory, are counted, and are stored once there is room',
     async (t) => {
  // A full disk fails the commit; Chromium then closes the connection too.
  const cases = [
    ['the connection closed after', true],
    ['the connection kept', false],
  ];
  for (const [what, closes] of cases) {
    await t.test(what, async () => {
      const standIn = new IndexedDBStandIn();
      const tab = openTab(standIn);
      await tab.store.open('Anna');
      tab.append(answer(1));
      await settled(tab);
      assert.equal(await tab.store.save(RESULTS, encode('old run\r\n')), 0);
      standIn.faults.commit = () => 'QuotaExceededError';
      standIn.faults.closeOnAbort = closes;
      tab.append(answer(2));
      await settled(tab);
      tab.append(answer(3));
      await settled(tab);
      // A save meanwhile fails as on a full disk, the old file kept.
      assert.equal(await tab.store.save(RESULTS, encode('new run\r\n')), 1);
      assert.equal(stored(standIn, 'Anna', RESULTS), 'old run\r\n');
      assert.equal(tab.store.note(), 'Der Verlauf ' + HISTORY + ' konnte nicht geschrieben ' +
                   'werden: ' + FULL + ' (2 Antworten fehlen darin); die Seite speichert sie, ' +
                   'sobald es wieder geht.');
      assert.equal(stored(standIn, 'Anna', HISTORY), HEADER + answer(1));
      // Still full when the timer comes: tried again, kept, a timer again.
      assert.equal(tab.timers.length, 1);
      tab.tick();
      await settled(tab);
      assert.equal(tab.timers.length, 1);
      assert.match(tab.store.note(), /2 Antworten fehlen/);
      standIn.faults = { open: null, put: null, commit: null, closeOnAbort: false };
      tab.tick();
      await settled(tab);
      assert.equal(tab.store.note(), '');
      assert.equal(tab.store.failure, 0);
      assert.equal(stored(standIn, 'Anna', HISTORY), HEADER + answer(1) + answer(2) + answer(3));
      assert.equal(tab.history(), stored(standIn, 'Anna', HISTORY));
      assert.equal(stored(standIn, 'Anna', RESULTS), 'old run\r\n');
    });
  }
});

test('a history begun in two tabs at once has one header', async () => {
  const standIn = new IndexedDBStandIn();
  const tabs = [];
  const first = openTab(standIn, tabs);
  const second = openTab(standIn, tabs);
  await first.store.open('Anna');
  await second.store.open('Anna');
  second.append(answer(1, '1993-06-15T10:01:00'));   // both begin a history of their own
  first.append(answer(1));
  await settled(first, second);
  const want = HEADER + answer(1, '1993-06-15T10:01:00') + answer(1);
  assert.equal(stored(standIn, 'Anna', HISTORY), want);
  assert.equal(first.history(), want);
  assert.equal(second.history(), want);
});

test('every answer of two tabs is kept, each tab taking over the other\'s lines', async () => {
  const standIn = new IndexedDBStandIn();
  const tabs = [];
  const first = openTab(standIn, tabs);
  const second = openTab(standIn, tabs);
  await first.store.open('Anna');
  await second.store.open('Anna');
  const lines = [];
  for (let n = 1; n <= 6; ++n) {
    const tab = n % 3 === 0 ? second : first;   // the tabs' answers cross
    tab.append(answer(n));
    lines.push(answer(n));
  }
  await settled(first, second);
  const got = stored(standIn, 'Anna', HISTORY);
  assert.equal(got.split('\n').length - 2, 6);
  assert.deepEqual(got.substring(HEADER.length).split(/(?<=\n)/).sort(), lines.sort());
  assert.equal(first.history(), got);
  assert.equal(second.history(), got);
});

test('a history of many pieces is read whole and joined into one piece of the same bytes',
     async () => {
  const standIn = new IndexedDBStandIn();
  const setUp = openTab(standIn);
  await setUp.store.open('Anna');
  const lines = [HEADER];
  for (let n = 1; n < 150; ++n) lines.push(answer(n));
  const end = putPieces(standIn, 'Anna', lines, 0);
  const tab = openTab(standIn);
  await tab.store.open('Anna');
  await settled(tab);
  assert.equal(tab.history(), lines.join(''));
  assert.deepEqual(historyKeys(standIn, 'Anna'), [['Anna', HISTORY, end]]);
  tab.append(answer(150));
  await settled(tab);
  assert.equal(stored(standIn, 'Anna', HISTORY), lines.join('') + answer(150));
  assert.equal(historyKeys(standIn, 'Anna').length, 2);   // two pieces: not joined
});

test('a tab takes over what another stored, also from pieces joined past its own', async () => {
  const standIn = new IndexedDBStandIn();
  const tabs = [];
  const first = openTab(standIn, tabs);
  await first.store.open('Anna');
  first.append(answer(1));
  await settled(first);
  const mark = encode(first.history()).length;
  const others = [];
  for (let n = 1; n < 120; ++n) others.push(answer(n, '1993-06-14T09:00:00'));
  putPieces(standIn, 'Anna', others, mark);   // a tab that tells nothing
  const second = openTab(standIn, tabs);      // reads them and joins all into one
  await second.store.open('Anna');
  await settled(second);
  assert.equal(historyKeys(standIn, 'Anna').length, 1);
  second.append(answer(2, '1993-06-15T10:01:00'));
  await settled(first, second);
  first.append(answer(3));
  await settled(first, second);
  const want = HEADER + answer(1) + others.join('') + answer(2, '1993-06-15T10:01:00') + answer(3);
  assert.equal(stored(standIn, 'Anna', HISTORY), want);
  assert.equal(first.history(), want);
  assert.equal(second.history(), want);
});

test('a stored history that is gone is stored again whole from memory', async () => {
  const standIn = new IndexedDBStandIn();
  const tab = openTab(standIn);
  await tab.store.open('Anna');
  tab.append(answer(1));
  await settled(tab);
  // Another program deleted the records (the site's data cleared, say).
  standIn.databases.get('zolm').stores.set('files', []);
  tab.append(answer(2));
  await settled(tab);
  assert.equal(stored(standIn, 'Anna', HISTORY), HEADER + answer(1) + answer(2));
});

test('pupils: listed in German order, the one without a name first, removed whole', async () => {
  const standIn = new IndexedDBStandIn();
  const tab = openTab(standIn);
  for (const name of ['Zoe', 'Ömer', 'anton', 'Bea']) await tab.store.add(name);
  await tab.store.open('');       // the files from before pupils had names
  await tab.store.save(RESULTS, encode('run\r\n'));
  await tab.store.open('Bea');
  tab.append(answer(1));
  await settled(tab);
  assert.deepEqual(await tab.store.list(), ['', 'anton', 'Bea', 'Ömer', 'Zoe']);
  await tab.store.remove('Bea');
  assert.deepEqual(await tab.store.list(), ['', 'anton', 'Ömer', 'Zoe']);
  assert.equal(stored(standIn, 'Bea', HISTORY), null);
});

test('the list tells of a damaged record that comes first of its pupil\'s, and leaves the rest to the opening',
     async () => {
  // Each: Anna's records (key, text) in key order, and what the list tells.
  const cases = [
    [[[['Anna', HISTORY, 9], 'x'.repeat(9)], [['Anna', RESULTS, 5], 'piece']], []],
    [[[['Anna', HISTORY, -1], 'x'], [['Anna', RESULTS], 'run']], [{ pupil: 'Anna', file: HISTORY }]],
    [[[['Anna', HISTORY, 9], 'x'.repeat(9)], [['Anna', RESULTS, -1], 'x']], []],
  ];
  for (const [records, told] of cases) {
    const standIn = new IndexedDBStandIn();
    await openTab(standIn).store.list();  // the database made
    for (const [key, text] of records) standIn.putRecord('files', key, encode(text).buffer);
    standIn.putRecord('files', ['Ben', RESULTS], encode('run').buffer);
    const tab = openTab(standIn);
    assert.deepEqual(await tab.store.list(), ['Anna', 'Ben']);
    assert.deepEqual(tab.store.damaged, told, JSON.stringify(records));
  }
});

test('a pupil opened is added to the device once, and the other tabs are told once', async () => {
  const standIn = new IndexedDBStandIn();
  const tabs = [];
  const tab = openTab(standIn, tabs);
  const other = openTab(standIn, tabs);
  const heard = [];
  const hear = other.store.heard;
  other.store.heard = (message) => { heard.push(message); return hear(message); };
  // Each: the pupil opened, and what the other tab hears of it.
  const cases = [['Anna', [{ pupils: true }]], ['Anna', []], ['', []], ['Ben', [{ pupils: true }]]];
  for (const [pupil, told] of cases) {
    heard.length = 0;
    assert.equal(await tab.store.open(pupil), 0);
    await settled(tab, other);
    assert.deepEqual(heard, told, pupil);
  }
  assert.deepEqual(standIn.records('pupils').map(([key]) => key), ['Anna', 'Ben']);
  assert.deepEqual(await other.store.list(), ['Anna', 'Ben']);
});

test('the files of the version before pupils become the pupil without a name', async () => {
  const standIn = new IndexedDBStandIn();
  const old = await new Promise((resolve) => {
    const request = standIn.open('zolm', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('files');
    request.onsuccess = () => resolve(request.result);
  });
  old.close();
  standIn.putRecord('files', HISTORY, encode(HEADER + answer(1)).buffer);
  standIn.putRecord('files', RESULTS, encode('run\r\n').buffer);
  // The page lists the pupils before the program has named its files.
  const early = openTab(standIn);
  early.store.names({ history: '', results: '' });
  assert.deepEqual(await early.store.list(), ['']);
  const tab = openTab(standIn);
  await tab.store.open('');
  assert.equal(tab.history(), HEADER + answer(1));
  assert.equal(decode(tab.files.get(RESULTS)), 'run\r\n');
  assert.deepEqual(standIn.records('files').map(([key]) => key),
                   [['', HISTORY, encode(HEADER + answer(1)).length], ['', RESULTS]]);
});

test('nothing queued is stored once the storage is refused, as for a pupil removed meanwhile',
     async () => {
  const standIn = new IndexedDBStandIn();
  const tab = openTab(standIn);
  await tab.store.open('Anna');
  tab.append(answer(1));
  await settled(tab);
  tab.append(answer(2));                              // a store under way
  const saving = tab.store.save(RESULTS, encode('run\r\n'));   // queued behind it
  tab.append(answer(3));                              // queued behind both
  tab.store.refused = true;                           // the removal heard
  assert.equal(await saving, 2);
  await settled(tab);
  assert.equal(stored(standIn, 'Anna', RESULTS), null);
  assert.ok(!stored(standIn, 'Anna', HISTORY).includes(answer(3)));
});

test('a pupil removed in another tab while this tab saves is gone for good', async () => {
  const standIn = new IndexedDBStandIn();
  const tabs = [];
  const anna = openTab(standIn, tabs);
  const chooser = openTab(standIn, tabs);
  await anna.store.open('Anna');
  anna.append(answer(1));
  await settled(anna);
  assert.deepEqual(await chooser.store.list(), ['Anna']);
  // The removal commits first; Anna's save, begun before she heard of it, after.
  const removing = chooser.store.remove('Anna');
  const saving = anna.store.save(RESULTS, encode('run\r\n'));
  await removing;
  await saving;
  await settled(anna, chooser);
  assert.equal(anna.store.refused, true);
  assert.deepEqual(standIn.records('files'), []);
  assert.deepEqual(await chooser.store.list(), []);
  anna.append(answer(2));
  assert.equal(await anna.store.save(RESULTS, encode('later\r\n')), 2);
  await settled(anna);
  assert.deepEqual(standIn.records('files'), []);
});

test('the report reads the whole class at once as each pupil\'s files are read alone', async () => {
  const standIn = new IndexedDBStandIn();
  // Anna: a results file and a history in pieces; Ben: a history of one
  // piece; Cem: a results file alone; Dora: no file; a stray other file.
  assert.deepEqual(await openTab(standIn).store.list(), []);
  const end = putPieces(standIn, 'Anna', [HEADER + answer(1), answer(2), answer(3)], 0);
  standIn.putRecord('files', ['Anna', RESULTS], encode('a run\r\n').buffer);
  standIn.putRecord('files', ['Ben', HISTORY, (HEADER + answer(1)).length], encode(HEADER + answer(1)).buffer);
  standIn.putRecord('files', ['Cem', RESULTS], encode('c run\r\n').buffer);
  standIn.putRecord('files', ['Cem', 'ANDERES.TXT'], encode('x').buffer);
  standIn.putRecord('pupils', 'Dora', 'Dora');
  const report = openTab(standIn);
  const all = await report.store.filesAll(Promise.resolve());
  assert.deepEqual([...all.keys()], ['Anna', 'Ben', 'Cem']);
  assert.equal(decode(all.get('Anna').history), HEADER + answer(1) + answer(2) + answer(3));
  assert.equal(all.get('Anna').history.length, end);
  for (const pupil of ['Anna', 'Ben', 'Cem']) {
    assert.deepEqual(all.get(pupil), await openTab(standIn).store.files(pupil), pupil);
  }
  assert.deepEqual(report.store.damaged, []);
});

test('a damaged record is left out with a note, and stops neither its pupil nor another nor the list',
     async (t) => {
  const big = new ArrayBuffer((1 << 20) + 1);
  // Each: the store, the record's key and value, the note it gives, and
  // what is left of Anna's files (null: as stored).
  const cases = [
    ['a pupil\'s name that is a number', 'pupils', 42, 42, { pupil: '42', file: null }, null],
    ['a pupil\'s name that is an array', 'pupils', ['x'], 'x', { pupil: '["x"]', file: null }, null],
    ['a pupil\'s name that is no name', 'pupils', '<b>', '<b>', { pupil: '<b>', file: null }, null],
    ['a file of a pupil whose name is a number', 'files', [7, RESULTS], encode('x').buffer,
     { pupil: '7', file: RESULTS }, null],
    ['a file keyed by its name alone', 'files', 'stray', encode('x').buffer,
     { pupil: '?', file: 'stray' }, null],
    ['a history piece that claims two billion bytes', 'files', ['Anna', HISTORY, 2000000000],
     { length: 2000000000 }, { pupil: 'Anna', file: HISTORY }, 'history'],
    ['a history piece that is a string', 'files', ['Anna', HISTORY, 1000000000], '1000000000',
     { pupil: 'Anna', file: HISTORY }, 'history'],
    ['a history piece whose end is no length', 'files', ['Anna', HISTORY, -1],
     encode(answer(9)).buffer, { pupil: 'Anna', file: HISTORY }, 'history'],
    ['a results file that claims two billion bytes', 'files', ['Anna', RESULTS],
     { length: 2000000000 }, { pupil: 'Anna', file: RESULTS }, 'results'],
    ['a results file larger than any', 'files', ['Anna', RESULTS], big,
     { pupil: 'Anna', file: RESULTS }, 'results'],
    ['a results file in pieces', 'files', ['Anna', RESULTS, 5], encode('piece').buffer,
     { pupil: 'Anna', file: RESULTS }, null],
  ];
  for (const [what, storeName, key, value, note, lost] of cases) {
    await t.test(what, async () => {
      const standIn = new IndexedDBStandIn();
      const setUp = openTab(standIn);
      for (const [pupil, run] of [['Anna', 'a run\r\n'], ['Ben', 'b run\r\n']]) {
        await setUp.store.open(pupil);
        setUp.append(answer(1, pupil === 'Anna' ? undefined : '1993-06-15T11:00:00'));
        await settled(setUp);
        await setUp.store.save(RESULTS, encode(run));
        setUp.files.clear();
      }
      standIn.putRecord(storeName, key, value);
      const chooser = openTab(standIn);
      assert.deepEqual(await chooser.store.list(), ['Anna', 'Ben']);
      // The report's reading of the whole class in one go gives every
      // pupil's files as reading the pupil's own does, with the same note.
      const report = openTab(standIn);
      const all = await report.store.filesAll(Promise.resolve());
      for (const pupil of ['Anna', 'Ben']) {
        const own = openTab(standIn);
        assert.deepEqual(all.get(pupil), await own.store.files(pupil), pupil);
        assert.deepEqual(report.store.damaged.filter((d) => d.pupil === pupil), own.store.damaged);
      }
      const anna = openTab(standIn);
      assert.equal(await anna.store.open('Anna'), 0);
      await settled(anna);
      // Told where it was met: in the list, in Anna's files, or both.
      const damaged = new Set(chooser.store.damaged.concat(anna.store.damaged).map((d) => JSON.stringify(d)));
      assert.deepEqual([...damaged], [JSON.stringify(note)]);
      assert.equal(decode(anna.files.get(RESULTS) || null), lost === 'results' ? null : 'a run\r\n');
      const history = HEADER + answer(1);
      assert.equal(anna.history(), history);
      // The history lines up again: the next answer after what is left.
      anna.append(answer(2));
      await settled(anna);
      assert.equal(stored(standIn, 'Anna', HISTORY), history + answer(2));
      if (lost === 'history') assert.equal(historyKeys(standIn, 'Anna').length, 2);
      const ben = openTab(standIn);
      assert.equal(await ben.store.open('Ben'), 0);
      assert.equal(decode(ben.files.get(RESULTS)), 'b run\r\n');
      assert.deepEqual(ben.store.damaged, []);
      assert.deepEqual(await ben.store.files('Ben'),
                       { results: encode('b run\r\n'), history: encode(HEADER + answer(1, '1993-06-15T11:00:00')) });
    });
  }
});
