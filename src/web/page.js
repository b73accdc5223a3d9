// The page side of the web backend, from its start: the pupil it runs as,
// the files in the storage folder of the in-memory file system, the
// status line, and the calls the program makes (Module.zolm*), each
// handed to the part that does it: the screen (draw.js), the keys
// (keys.js), the storage (store.js) and the downloads (downloads.js).
//
// - The page runs as one pupil from its start to its end (`pupil`: a name,
//   or '' for the files kept before pupils had names); another pupil is
//   another load of the page, so no file of one pupil is ever in memory
//   together with another's.
// - The files live in memory in the storage folder while the program
//   runs; the storage holds them for good and is the truth, shared by
//   every tab of the page, which tell each other (BroadcastChannel) what
//   they stored.
// - The names of the files and the history's first line are the
//   program's: it hands them over at its start (`named`), before any file
//   is read or offered.
'use strict';

var zolmPage = (function () {
  var canvas;
  var folder = '/zolm';
  var endText = '';        // what the status line says once the program has ended
  var channel = null;      // to the page's other tabs
  var pupil = null;        // whose files the page holds, once chosen
  var names = null;        // the program's names of the files, once handed over
  var listed;              // the pupils last listed: null when the storage refused
  var persistence = null;  // whether the browser keeps the storage for good, once it said
  // What "Wer übt?" and the status line say of a storage that will not last.
  var NOTHING_KEPT = 'Dieser Browser speichert hier nichts: Ergebnisse gehen beim Schließen verloren.';
  var MAY_BE_DELETED = 'Der Browser sagt nicht zu, die Ergebnisse dauerhaft zu behalten: ' +
    'bei knappem Speicherplatz kann er sie löschen.';
  var NO_PUPILS_HERE = 'Auf diesem Gerät hat noch niemand geübt. ' +
    'Die Ergebnisse bleiben auf dem Gerät, auf dem geübt wurde.';
  var nameGiven = null;
  var named = new Promise(function (resolve) { nameGiven = resolve; });
  var store = zolmStore.create({
    indexedDB: typeof indexedDB === 'undefined' ? null : indexedDB,
    IDBKeyRange: typeof IDBKeyRange === 'undefined' ? null : IDBKeyRange,
    folder: { read: pageReadFile, write: pageWriteFile },
    post: function (message) { if (channel) channel.postMessage(message); },
    changed: pageShowStatus,
    later: function (work, ms) { return setTimeout(work, ms); },
    // A name as the page stores it (pupils.js has the rules for new ones).
    isName: function (name) { return name.length <= 60 && !/[\u0000-\u001f\u007f]/.test(name); }
  });

  // Whether the storage folder holds `name`.
  function pageHasFile(name) {
    try {
      FS.stat(folder + '/' + name);
      return true;
    } catch (e) {
      return false;
    }
  }

  // The bytes of `name` in the storage folder from `offset` on (up to
  // `end` when given), or null when there is no such file.
  function pageReadFile(name, offset, end) {
    var path = folder + '/' + name;
    if (!pageHasFile(name)) return null;
    var size = FS.stat(path).size;
    if (end !== undefined) size = Math.min(size, end);
    offset = Math.min(offset || 0, size);
    var bytes = new Uint8Array(size - offset);
    var stream = FS.open(path, 'r');
    try {
      FS.read(stream, bytes, 0, bytes.length, offset);
    } finally {
      FS.close(stream);
    }
    return bytes;
  }

  // Put `bytes` into the storage folder as `name`: a new file, so that a
  // reader that has the old one open keeps reading the old bytes.
  function pageWriteFile(name, bytes) {
    if (pageHasFile(name)) FS.unlink(folder + '/' + name);
    FS.writeFile(folder + '/' + name, bytes);
  }

  // The pupil's files in the storage folder.
  function pageFolderFiles() {
    return { results: pageReadFile(names.results, 0), history: pageReadFile(names.history, 0) };
  }

  // The download buttons follow the files in the storage folder.
  function pageUpdateDownloads() {
    zolmDownloads.update(pupil === null || !names ? null :
      { results: pageHasFile(names.results) || null, history: pageHasFile(names.history) || null });
  }

  // The status line: whether the program has ended, and the terminal's
  // note on the history when answers are not stored.
  function pageShowStatus() {
    var notes = [endText, store.unavailable ? NOTHING_KEPT : '', store.note(), pageDamagedText(pupil)]
      .filter(function (t) { return t; });
    document.getElementById('status').textContent = notes.join(' ');
    pageUpdateDownloads();
  }

  // The damaged records left out, those of pupil `only` when given: '' or
  // a sentence naming each, its pupil and its file.
  function pageDamagedText(only) {
    var named = store.damaged.filter(function (d) {
      return only === undefined || only === null || d.pupil === only;
    }).map(function (d) {
      return d.file === null ? 'der Name \u201e' + d.pupil + '\u201c' :
        d.file + ' von ' + zolmPupils.label(d.pupil);
    });
    return named.length ? 'Beschädigt gespeichert und ausgelassen: ' + named.join(', ') + '.' : '';
  }

  // Under "Wer übt?": what the storage has to say.
  function pageShowStorageNote() {
    var notes = [];
    if (listed === null) notes.push(NOTHING_KEPT);
    if (listed !== null && persistence === false) notes.push(MAY_BE_DELETED);
    if (listed !== null && listed !== undefined && !listed.length) notes.push(NO_PUPILS_HERE);
    notes.push(pageDamagedText());
    document.getElementById('pupils-storage').textContent =
      notes.filter(function (t) { return t; }).join(' ');
  }

  // Ask the browser to keep the page's storage for good, and tell under
  // "Wer übt?" when it will not.
  function pageAskPersistence() {
    var storage = navigator.storage;
    if (!storage || !storage.persist || !storage.persisted) return;
    storage.persisted().then(function (already) {
      return already || storage.persist();
    }).then(function (granted) {
      persistence = granted === true;
      pageShowStorageNote();
    }, function () {});
  }

  // The storage of every pupil, for "Wer übt?" and the report: used once
  // the program has named the files.
  var afterNamed = function (step) {
    return function (name) { return named.then(function () { return step(name); }); };
  };
  // The pupils known on this device (as `listing` lists them, when given);
  // what was left out is told under "Wer übt?".
  function pageListPupils(listing) {
    return (listing || store.list()).then(function (names) {
      listed = names;
      pageShowStorageNote();
      return names;
    }, function (error) {
      listed = null;
      pageShowStorageNote();
      throw error;
    });
  }

  var pupilStorage = {
    // The list reads keys only: it need not wait for the program's names.
    list: pageListPupils,
    add: afterNamed(store.add),
    // A pupil removed takes the rows its rounds were narrowed to along.
    remove: afterNamed(function (name) {
      return store.remove(name).then(function (done) {
        devicePractice.setRows(name, '');
        return done;
      });
    }),
    files: afterNamed(store.files),
    filesAll: function () { return store.filesAll(named); },
    offers: zolmDownloads.offers, offer: zolmDownloads.offer, onListChanged: null
  };

  // The pupil the page runs as: the one its address names (?kind=Anna,
  // spelled as known on this device; ?kind= for the pupil without a
  // name), else the one chosen on "Wer übt?", which the address then
  // names, so that a reload stays with that pupil.
  function pageChoosePupil() {
    var address = new URL(location.href);
    var asked = address.searchParams.get('kind');
    var listing = pageListPupils(pupilsListed);
    pupilsListed = null;
    return listing.catch(function () { return null; }).then(function (known) {
      if (asked === '') return '';
      var name = asked === null ? null : zolmPupils.cleanName(asked);
      if (name !== null) return zolmPupils.sameAs(name, known || []);
      document.body.classList.add('choosing');
      return zolmPupils.choose(pupilStorage, known, asked === null ? undefined : asked)
        .then(function (chosen) {
          document.body.classList.remove('choosing');
          address.searchParams.set('kind', chosen);
          try {
            history.replaceState(null, '', address.href);
          } catch (ignored) { /* the page stays as it is; a reload asks again */ }
          return chosen;
        });
    });
  }

  // Leave the page for `address` once the storage steps under way are
  // done, the answers given so far stored with them; none for a reload.
  function pageLeave(address) {
    if (pupil !== null && !store.refused) store.changes();
    store.settled().then(function () {
      if (address) {
        location.assign(address);
      } else {
        location.reload();
      }
    });
  }

  // The page is hidden or goes: the program stores the run under way, its
  // storage steps begun before the handler returns (the program runs on
  // promises that settle at once, up to the storage's request).
  function pageGoing() {
    if (pupil !== null && !store.refused) zolmKeys.storeRun();
  }

  // The page's address for "Wer übt?": without the pupil.
  function pageChooserAddress() {
    var address = new URL(location.href);
    address.searchParams.delete('kind');
    return address.href;
  }

  // What the other tabs tell: a record of this pupil changed, the pupils
  // changed, this pupil was removed.
  function pageHear(message) {
    if (!message || typeof message !== 'object') return;
    if (pupil === null) {
      if (message.pupils && pupilStorage.onListChanged) pupilStorage.onListChanged();
      return;
    }
    if (store.heard(message)) pageLeave(pageChooserAddress());
  }

  // Show whose files the page holds, outside the grid.
  function pageShowPupil() {
    var label = zolmPupils.label(pupil);
    document.getElementById('pupil').textContent = label;
    document.title = label + ' \u2013 ' + document.title;
    document.getElementById('switch-pupil').hidden = false;
    document.getElementById('show-report').hidden = false;
  }

  // Choose the pupil, make `name` the storage folder and fill it from the
  // pupil's stored files: 0, or 2 when the browser refuses the storage.
  function pageStorageOpen(name) {
    folder = name;
    FS.mkdir(folder);
    return pageChoosePupil().then(function (chosen) {
      pupil = chosen;
      zolmKeys.take();
      pageShowPupil();
      canvas.focus();
      return store.open(chosen);
    }, function () {
      store.refused = true;
      pageShowStatus();
      return 2;
    });
  }

  // Store the file `from` of the storage folder as `to`, the file it is
  // about to replace: 0, 1 when the storage is full, 2 when it is refused.
  function pageStorageSave(from, to) {
    var base = function (path) { return path.substring(path.lastIndexOf('/') + 1); };
    return store.save(base(to), FS.readFile(folder + '/' + base(from)));
  }

  // The program appended `bytes` to the file `name` in the storage folder:
  // the history's lines are stored.
  function pageStorageAppend(name, bytes) {
    if (name.substring(name.lastIndexOf('/') + 1) !== names.history) return;
    store.append(bytes);
  }

  // The local time into HEAP32 from `at`: year, month, day, hour, minute,
  // second, hundredths.
  function pageLocalTime(at) {
    var now = new Date();
    HEAP32.set([now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(),
                now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)], at);
  }

  // The teacher's report (report.js) takes the page: no screen, no keys.
  var reportPage = new URL(location.href).searchParams.has('bericht');
  // The storage opens and lists the pupils from the end of this script on,
  // while the program starts; the pupil is chosen from that list once the
  // program asks for its storage.
  var pupilsListed = reportPage ? null :
    Promise.resolve().then(function () { return store.list(); });
  if (pupilsListed) pupilsListed.catch(function () {});

  function pageStart() {
    canvas = document.getElementById('screen');
    if (typeof BroadcastChannel !== 'undefined') {
      channel = new BroadcastChannel('zolm');
      channel.onmessage = function (event) { pageHear(event.data); };
    }
    // A click on a button leaves the keyboard focus on the screen; Tab
    // reaches every button, Shift+Tab goes back.
    Object.keys(zolmDownloads.BUTTONS).concat(['restart', 'restart-large', 'switch-pupil'])
      .forEach(function (id) {
        var button = document.getElementById(id);
        button.addEventListener('mousedown', function (event) { event.preventDefault(); });
        button.addEventListener('click', function () {
          if (id === 'restart' || id === 'restart-large') {
            pageLeave(null);
          } else if (id === 'switch-pupil') {
            pageLeave(pageChooserAddress());
          } else {
            zolmDownloads.offer(pageFolderFiles(), zolmDownloads.BUTTONS[id], pupil);
          }
        });
      });
    if (!reportPage) zolmKeys.start(document.getElementById('touch-keys'));
    // A page hidden may never be seen again: closed, or reloaded by the
    // pupil, or gone on a phone. What a hang-up saves on the terminal is
    // stored before it goes; the pupil who comes back goes on with the run.
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') pageGoing();
    });
    window.addEventListener('pagehide', pageGoing);
    if (!reportPage) {
      zolmDraw.start(canvas);
      canvas.focus();
    }
    pageAskPersistence();
    if (Module.zolmPageStarted) Module.zolmPageStarted();
  }

  Module.zolmSetLook = zolmDraw.setLook;
  Module.zolmSetNames = function (history, results, namedHistory) {
    names = { history: history, results: results, namedHistory: namedHistory };
    zolmDownloads.names(names);
    store.names(names);
    nameGiven();
  };
  Module.zolmSetStoreRunCode = zolmKeys.storeRunCode;
  Module.zolmSetStorageTexts = function (header, full, refusal) {
    store.texts({ header: header, full: full, refused: refusal });
  };
  Module.zolmFontReady = function () { return zolmDraw.fontReady(); };
  Module.zolmPresent = function (at) {
    var cells = HEAPU8.subarray(at, at + zolmDraw.CELL_BYTES);
    zolmDraw.cells(cells);
    zolmReader.show(cells, zolmDraw.glyphs());
    if (store.failure) store.changes();
    pageUpdateDownloads();
    if (!pageStart.shownOnce) {
      pageStart.shownOnce = true;
      performance.mark('zolm-first-screen');
    }
  };
  Module.zolmKeyWaiting = zolmKeys.waiting;
  Module.zolmNextKey = zolmKeys.next;
  Module.zolmLocalTime = pageLocalTime;
  Module.zolmStorageOpen = pageStorageOpen;
  Module.zolmStorageSave = pageStorageSave;
  Module.zolmStorageAppend = pageStorageAppend;
  Module.zolmEnd = function (status, report, at) {
    if (at) {
      var cells = HEAPU8.subarray(at, at + zolmDraw.CELL_BYTES);
      zolmDraw.cells(cells);
      zolmReader.show(cells, zolmDraw.glyphs());
    }
    zolmKeys.end();
    endText = 'ZOLM ist beendet.' + (report ? ' ' + report : '');
    pageShowStatus();
    // After the end from the main menu the screen says nothing more; the
    // way on takes its place. A screen that tells of a failure stays seen.
    if (status === 0) {
      document.getElementById('ended').hidden = false;
      document.getElementById('restart-large').focus();
    } else {
      document.getElementById('restart').hidden = false;
    }
  };

  // Practice as this device's default, which the teacher turns on or off
  // on the report page: one entry of the browser's local storage, beside
  // the pupils' files; a browser that keeps none has it off.
  var PRACTICE_KEY = 'zolm-ueben';
  var devicePractice = {
    on: function () {
      try {
        return localStorage.getItem(PRACTICE_KEY) === '1';
      } catch (e) {
        return false;
      }
    },
    // Turn it on or off; false when the browser keeps no such setting.
    set: function (on) {
      try {
        if (on) localStorage.setItem(PRACTICE_KEY, '1'); else localStorage.removeItem(PRACTICE_KEY);
        return devicePractice.on() === on;
      } catch (e) {
        return false;
      }
    },
    // The rows of the table pupil `name`'s rounds are narrowed to, as
    // --reihen=LISTE takes them ("6-9", "2,5,9"); '' for every row.
    rows: function (name) {
      try {
        var all = JSON.parse(localStorage.getItem(ROWS_KEY) || '{}');
        return typeof all[name] === 'string' ? all[name] : '';
      } catch (e) {
        return '';
      }
    },
    // Narrow pupil `name`'s rounds to `rows` ('' for every row); false when
    // `rows` is no list of rows or the browser keeps no such setting.
    setRows: function (name, rows) {
      rows = String(rows).replace(/\s+/g, '');
      if (rows !== '' && !devicePractice.rowsValid(rows)) return false;
      try {
        var all = JSON.parse(localStorage.getItem(ROWS_KEY) || '{}');
        if (rows === '') delete all[name]; else all[name] = rows;
        localStorage.setItem(ROWS_KEY, JSON.stringify(all));
        return devicePractice.rows(name) === rows;
      } catch (e) {
        return false;
      }
    },
    // Rows from 2 to 9, single or as ranges, separated by commas.
    rowsValid: function (rows) {
      return /^[2-9](-[2-9])?(,[2-9](-[2-9])?)*$/.test(rows) &&
        rows.split(',').every(function (part) { return part.length === 1 || part[0] <= part[2]; });
    }
  };
  var ROWS_KEY = 'zolm-reihen';
  // The rows of the chosen pupil, which the program asks for once the
  // pupil is chosen; ?reihen=LISTE in the address before the device's.
  Module.zolmPupilRows = function () {
    var asked = new URL(location.href).searchParams.get('reihen');
    return asked !== null ? asked : pupil === null ? '' : devicePractice.rows(pupil);
  };

  // The program's arguments from the page's address, as a command line
  // would give them: ?ueben (or the device's default) asks for the
  // practice round, ?runde=N sets its size.
  var address = new URL(location.href).searchParams;
  var practice = address.has('ueben') || devicePractice.on();
  Module.arguments = practice ? ['--ueben'] : [];
  if (practice && address.has('runde'))
    Module.arguments.push('--runde=' + address.get('runde'));

  // The script stands at the end of the page's body: every element is there.
  pageStart();
  return {
    layout: zolmDraw.layout, shown: zolmDraw.shown, storage: pupilStorage,
    practice: devicePractice,
    names: function () { return names; },
    leave: pageLeave, chooserAddress: pageChooserAddress
  };
})();
