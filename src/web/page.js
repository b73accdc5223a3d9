// The page side of the web backend: the screen on a canvas, the keyboard
// and the touch keys, the clock, and the files in the page's storage.
//
// - The canvas is 80 x 25 cells of whole device pixels, so box lines meet
//   exactly and text stays sharp on any pixel density; it is as large as
//   the window allows at the cell shape of 9 by 16.
// - `shown` is the grid the canvas shows (three bytes a cell: character,
//   foreground, background); only cells that differ from it are drawn.
// - Keys go into one queue in typing order; a program waiting for a key
//   holds `keyWaiter` and runs again when the next key arrives, so a
//   waiting program costs nothing.
// - The page runs as one pupil from its start to its end (`pupil`: a name,
//   or '' for the files kept before pupils had names); another pupil is
//   another load of the page, so no file of one pupil is ever in memory
//   together with another's.
// - The files live in memory in the storage folder while the program
//   runs; in one IndexedDB store, a file is the records keyed [pupil, file
//   name] and [pupil, file name, end], joined in key order (array keys: no
//   name can make two keys meet); the records are the truth, shared by
//   every tab of the page. A results file is one record [pupil, name],
//   stored whole as part of its replacing the old one, never otherwise.
//   The answer history is pieces [pupil, name, end], `end` being the
//   history's length up to the piece's last byte: each line appended is
//   handed over as it is appended (`unstored`) and stored as a piece of
//   its own, after the last key is looked up in the same transaction, so
//   an answer costs the same however long the history is and no tab
//   writes an old copy over what another stored. A tab that stored tells
//   the others (BroadcastChannel), which read what is new.
// - The history in memory is the stored history's first `historyMark`
//   bytes followed by the `unstored` lines; it is written anew only when
//   another tab's lines came in between. At the page's start, when the
//   history has become many pieces, they are joined into one.
// - When a store fails, the connection is opened anew and the store tried
//   again; history lines that still cannot be stored stay in memory, are
//   tried again every few seconds and at each key wait, and the status
//   line says how many are missing meanwhile.
'use strict';

var zolmPage = (function () {
  var COLUMNS = 80;
  var ROWS = 25;
  var CELL_BYTES = 3 * COLUMNS * ROWS;
  // Scan codes of the extended keys, by the browser's key name.
  var SCAN_CODES = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68
  };
  var EXTENDED = 256;
  var KEY_NAMES = { '\u232b': 'Rücktaste', '\u2191': 'Pfeil hoch' };  // for screen readers
  var SCAN_SHIFT_TAB = 15;
  // The arms of each box-drawing glyph (up, right, down, left): 0 none,
  // 1 a single line, 2 a double line.
  var BOX_ARMS = {
    0x2500: [0, 1, 0, 1], 0x2502: [1, 0, 1, 0], 0x250c: [0, 1, 1, 0], 0x2510: [0, 0, 1, 1],
    0x2514: [1, 1, 0, 0], 0x2518: [1, 0, 0, 1], 0x251c: [1, 1, 1, 0], 0x2524: [1, 0, 1, 1],
    0x252c: [0, 1, 1, 1], 0x2534: [1, 1, 0, 1], 0x253c: [1, 1, 1, 1], 0x2550: [0, 2, 0, 2],
    0x2551: [2, 0, 2, 0], 0x2552: [0, 2, 1, 0], 0x2553: [0, 1, 2, 0], 0x2554: [0, 2, 2, 0],
    0x2555: [0, 0, 1, 2], 0x2556: [0, 0, 2, 1], 0x2557: [0, 0, 2, 2], 0x2558: [1, 2, 0, 0],
    0x2559: [2, 1, 0, 0], 0x255a: [2, 2, 0, 0], 0x255b: [1, 0, 0, 2], 0x255c: [2, 0, 0, 1],
    0x255d: [2, 0, 0, 2], 0x255e: [1, 2, 1, 0], 0x255f: [2, 1, 2, 0], 0x2560: [2, 2, 2, 0],
    0x2561: [1, 0, 1, 2], 0x2562: [2, 0, 2, 1], 0x2563: [2, 0, 2, 2], 0x2564: [0, 2, 1, 2],
    0x2565: [0, 1, 2, 1], 0x2566: [0, 2, 2, 2], 0x2567: [1, 2, 0, 2], 0x2568: [2, 1, 0, 1],
    0x2569: [2, 2, 0, 2], 0x256a: [1, 2, 1, 2], 0x256b: [2, 1, 2, 1], 0x256c: [2, 2, 2, 2]
  };
  // Block glyphs as the part of the cell they fill (left, top, width,
  // height), and shades as how much of the foreground shows.
  var BLOCKS = {
    0x2588: [0, 0, 1, 1], 0x2580: [0, 0, 1, 0.5], 0x2584: [0, 0.5, 1, 0.5],
    0x258c: [0, 0, 0.5, 1], 0x2590: [0.5, 0, 0.5, 1]
  };
  var SHADES = { 0x2591: 0.25, 0x2592: 0.5, 0x2593: 0.75 };
  var STORE = 'files';
  var PUPILS = 'pupils';   // the pupils added on this device, by name
  var VERSION = 2;         // 1 had the files of one pupil, keyed by file name
  var HISTORY = 'ZOLM-VERLAUF.CSV';
  var RETRY_MS = 2000;      // until history lines that could not be stored are tried again
  var JOIN_PIECES = 100;    // a history of more pieces is joined into one at the start
  var RESULTS = 'ZOLM.TXT';
  // The downloads the page offers, by the id of their button: the results
  // file as it is, the results file readable in any viewer, the history.
  var DOWNLOADS = { 'download-results': 'results', 'download-text': 'text',
                    'download-history': 'history' };
  var UTF8_MARK = [0xef, 0xbb, 0xbf];  // tells Windows and browsers the file's encoding

  var canvas, context, touchKeys;
  var glyphs = new Array(256).fill(32);
  var palette = new Array(16).fill('#000000');  // the 16 text colours, as CSS
  var shown = new Uint8Array(CELL_BYTES);
  var drawn = false;       // the canvas shows `shown`
  var cellWidth = 9;       // device pixels
  var cellHeight = 16;
  var keys = [];
  var keyWaiter = null;
  var ended = false;
  var folder = '/zolm';
  var fontReady = null;
  var endText = '';        // what the status line says once the program has ended
  var database = null;     // the open IndexedDB connection, or null
  var opening = null;      // the opening of it under way
  var queue = Promise.resolve();  // the storage steps, done one after another
  var refused = false;     // the browser refused this page any storage
  var loaded = false;      // the stored files were copied into the storage folder
  var failure = 0;         // why the history could not be stored: 0, 1 full, 2 refused
  var retryTimer = null;
  var historyMark = 0;     // bytes of the history in memory that are stored
  var unstored = [];       // the lines appended since, in order (Uint8Arrays)
  var historyQueued = false;  // a store of the history is waiting in the queue
  var historyHeader = '';  // the history's first line, its line end included
  var reasons = ['', '', ''];  // the German reasons for full and refused storage
  var channel = null;      // to the page's other tabs
  var pupil = null;        // whose files the page holds, once chosen

  // The font from its base64 text (font.js), or the browser's monospace.
  function pageLoadFont() {
    if (typeof ZOLM_FONT === 'undefined' || typeof FontFace === 'undefined') {
      return Promise.resolve();
    }
    var text = atob(ZOLM_FONT);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    var face = new FontFace('ZolmMono', bytes.buffer);
    document.fonts.add(face);
    return face.load().catch(function () {});
  }

  // Size the canvas to the space left for it and draw everything again.
  function pageLayout() {
    var ratio = window.devicePixelRatio || 1;
    var room = canvas.parentNode.getBoundingClientRect();
    var width = Math.max(room.width, 80) * ratio;
    var height = Math.max(room.height, 25) * ratio;
    cellWidth = Math.max(2, Math.floor(Math.min(width / COLUMNS, height / ROWS * 9 / 16)));
    while (cellWidth > 2 && Math.round(cellWidth * 16 / 9) * ROWS > height) --cellWidth;
    cellHeight = Math.round(cellWidth * 16 / 9);
    canvas.width = cellWidth * COLUMNS;
    canvas.height = cellHeight * ROWS;
    canvas.style.width = canvas.width / ratio + 'px';
    canvas.style.height = canvas.height / ratio + 'px';
    context = canvas.getContext('2d', { alpha: false });
    var size = Math.min(cellWidth / 0.61, cellHeight / 1.2);
    context.font = size + 'px ZolmMono, monospace';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    drawn = false;
    pageDraw(shown);
  }

  // How far past the centre line a stroke of an arm reaches (negative: it
  // stops short of it), for the stroke on `side` (-1, 0 for a single line,
  // +1) of an arm whose opposite arm has weight `opposite` and whose
  // perpendicular arms have weights `sideArm` (on the stroke's side) and
  // `otherArm`. Double strokes stop at the near line of an arm on their
  // side, go on where the line goes on, and turn into the far line at a
  // corner; a single stroke ends at a double line, on its far stroke at a
  // corner.
  function pageStrokeReach(side, opposite, sideArm, otherArm, gap) {
    var reachOf = function (weight) { return weight === 2 ? gap : 0; };
    if (side !== 0) {
      if (sideArm) return -reachOf(sideArm);
      if (opposite) return 0;
      return reachOf(otherArm);
    }
    if (opposite) return 0;
    if (sideArm === 2 && otherArm === 2) return -gap;
    if (sideArm === 2 || otherArm === 2) return gap;
    return 0;
  }

  // Draw the lines of a box-drawing glyph (arms up, right, down, left) in
  // the current fill colour. Every arm runs from the cell's edge to its
  // centre, so the lines of neighbouring cells meet.
  function pageDrawBox(x, y, arms) {
    var line = Math.max(1, Math.round(cellWidth / 8));
    var gap = Math.max(line + 1, Math.round(cellWidth / 5));
    var cx = x + Math.floor((cellWidth - line) / 2);
    var cy = y + Math.floor((cellHeight - line) / 2);
    var up = arms[0], right = arms[1], down = arms[2], left = arms[3];
    var sides = function (weight) { return weight === 2 ? [-1, 1] : weight ? [0] : []; };
    sides(up).forEach(function (s) {
      var reach = pageStrokeReach(s, down, s < 0 ? left : right, s < 0 ? right : left, gap);
      context.fillRect(cx + s * gap, y, line, cy + reach + line - y);
    });
    sides(down).forEach(function (s) {
      var reach = pageStrokeReach(s, up, s < 0 ? left : right, s < 0 ? right : left, gap);
      context.fillRect(cx + s * gap, cy - reach, line, y + cellHeight - cy + reach);
    });
    sides(left).forEach(function (s) {
      var reach = pageStrokeReach(s, right, s < 0 ? up : down, s < 0 ? down : up, gap);
      context.fillRect(x, cy + s * gap, cx + reach + line - x, line);
    });
    sides(right).forEach(function (s) {
      var reach = pageStrokeReach(s, left, s < 0 ? up : down, s < 0 ? down : up, gap);
      context.fillRect(cx - reach, cy + s * gap, x + cellWidth - cx + reach, line);
    });
  }

  // Draw the cell at (row, column), both from 0.
  function pageDrawCell(row, column, ch, fg, bg) {
    var x = column * cellWidth, y = row * cellHeight;
    context.fillStyle = palette[bg & 7];
    context.fillRect(x, y, cellWidth, cellHeight);
    var glyph = glyphs[ch];
    if (glyph === 32 || glyph === 0 || glyph === 0xa0) return;
    context.fillStyle = palette[fg & 15];
    var box = BOX_ARMS[glyph], block = BLOCKS[glyph], shade = SHADES[glyph];
    if (box) {
      pageDrawBox(x, y, box);
    } else if (block) {
      // Whole pixels, and never past the cell: a cell is drawn again only
      // when it changes, so nothing may spill into its neighbours.
      var left = x + Math.round(block[0] * cellWidth);
      var top = y + Math.round(block[1] * cellHeight);
      context.fillRect(left, top, x + Math.round((block[0] + block[2]) * cellWidth) - left,
                       y + Math.round((block[1] + block[3]) * cellHeight) - top);
    } else if (shade) {
      context.globalAlpha = shade;
      context.fillRect(x, y, cellWidth, cellHeight);
      context.globalAlpha = 1;
    } else {
      context.save();
      context.beginPath();
      context.rect(x, y, cellWidth, cellHeight);
      context.clip();
      context.fillText(String.fromCodePoint(glyph), x + cellWidth / 2, y + cellHeight / 2);
      context.restore();
    }
  }

  // Bring the canvas to show `cells`: only the cells that changed.
  function pageDraw(cells) {
    for (var i = 0; i < CELL_BYTES; i += 3) {
      if (drawn && cells[i] === shown[i] && cells[i + 1] === shown[i + 1] &&
          cells[i + 2] === shown[i + 2]) {
        continue;
      }
      var cell = i / 3;
      pageDrawCell(Math.floor(cell / COLUMNS), cell % COLUMNS, cells[i], cells[i + 1],
                   cells[i + 2]);
    }
    if (cells !== shown) shown.set(cells);
    drawn = true;
  }

  // The key code the program gets for a key event (a character code, or
  // 256 plus a scan code), or -1 for a key that is not the program's.
  function pageKeyCode(event) {
    if (event.isComposing) return -1;
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return -1;
    switch (event.key) {
      case 'Enter': return 13;
      case 'Backspace': return 8;
      case 'Escape': return 27;
      case 'Tab': return event.shiftKey ? EXTENDED + SCAN_SHIFT_TAB : 9;
    }
    if (Object.prototype.hasOwnProperty.call(SCAN_CODES, event.key)) {
      return EXTENDED + SCAN_CODES[event.key];
    }
    if (event.key.length === 1) {
      var code = event.key.charCodeAt(0);
      if (code >= 0x20 && code < 0x7f) return code;
    }
    return -1;
  }

  // Hand a key to the program, or queue it.
  function pageKey(code) {
    if (ended) return;
    if (keyWaiter) {
      var waiter = keyWaiter;
      keyWaiter = null;
      waiter(code);
    } else {
      keys.push(code);
    }
  }

  function pageOnKeyDown(event) {
    // Until a pupil is chosen the keys are the page's, for typing a name.
    if (pupil === null) return;
    var code = pageKeyCode(event);
    if (code < 0 || ended) return;
    event.preventDefault();
    touchKeys.hidden = true;  // there is a keyboard
    pageKey(code);
  }

  // The touch keys, for a device without a keyboard: every key the
  // program takes.
  function pageSetUpTouchKeys() {
    var labels = [['0', 48], ['1', 49], ['2', 50], ['3', 51], ['4', 52], ['5', 53], ['6', 54],
                  ['7', 55], ['8', 56], ['9', 57], ['\u232b', 8], ['Enter', 13], ['E', 69],
                  ['ESC', 27], ['\u2191', EXTENDED + 72]];
    labels.forEach(function (label) {
      var button = document.createElement('button');
      button.textContent = label[0];
      if (KEY_NAMES[label[0]]) button.setAttribute('aria-label', KEY_NAMES[label[0]]);
      button.tabIndex = -1;
      button.dataset.key = label[1];
      button.addEventListener('pointerdown', function (event) {
        event.preventDefault();
        pageKey(label[1]);
      });
      touchKeys.appendChild(button);
    });
    touchKeys.hidden = !window.matchMedia('(pointer: coarse)').matches;
  }

  // Whether the storage folder holds `name`.
  function pageHasFile(name) {
    try {
      FS.stat(folder + '/' + name);
      return true;
    } catch (e) {
      return false;
    }
  }

  // Code page 437 text as UTF-8, each byte as the character it shows; line
  // ends and other control bytes stay as they are.
  function pageReadable(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) {
      var b = bytes[i];
      text += String.fromCodePoint(b < 0x20 || b === 0x7f ? b : glyphs[b]);
    }
    return pageJoin(new Uint8Array(UTF8_MARK), new TextEncoder().encode(text));
  }

  // The file name of download `kind` of pupil `name`.
  function pageDownloadName(kind, name) {
    if (kind === 'history') return name ? 'ZOLM-VERLAUF-' + name + '.CSV' : HISTORY;
    return kind === 'text' ? 'ZOLM-UTF8.TXT' : RESULTS;
  }

  // Whether `files` (results and history: their bytes or null) have what
  // download `kind` gives.
  function pageOffers(files, kind) {
    return (kind === 'history' ? files.history : files.results) !== null;
  }

  // Offer download `kind` of pupil `name`'s `files`.
  function pageOffer(files, kind, name) {
    if (!pageOffers(files, kind)) return;
    var bytes = kind === 'history' ? files.history :
      kind === 'text' ? pageReadable(files.results) : files.results;
    var blob = new Blob([bytes], { type: 'application/octet-stream' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = pageDownloadName(kind, name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }

  // The pupil's files in the storage folder.
  function pageFolderFiles() {
    return { results: pageReadFile(RESULTS, 0), history: pageReadFile(HISTORY, 0) };
  }

  // A download button is there to press when its file is.
  function pageUpdateDownloads() {
    var files = { results: pageHasFile(RESULTS) || null, history: pageHasFile(HISTORY) || null };
    Object.keys(DOWNLOADS).forEach(function (id) {
      document.getElementById(id).disabled = pupil === null || !pageOffers(files, DOWNLOADS[id]);
    });
  }

  // 1 for storage that is full, 2 for any other refusal.
  function pageStorageFailure(error) {
    return error && error.name === 'QuotaExceededError' ? 1 : 2;
  }

  // The open connection to the database, opened anew when the browser has
  // closed it (as Chromium does when the disk is full); rejects with the
  // browser's error.
  function pageDatabase() {
    if (database) return Promise.resolve(database);
    if (!opening) {
      opening = new Promise(function (resolve, reject) {
        var request = indexedDB.open('zolm', VERSION);
        request.onupgradeneeded = function (event) {
          pageUpgrade(request.result, request.transaction, event.oldVersion);
        };
        request.onsuccess = function () {
          var db = request.result;
          var forget = function () {
            if (database === db) database = null;
          };
          db.onclose = forget;
          // Never hold up another tab that deletes or upgrades the database.
          db.onversionchange = function () {
            db.close();
            forget();
          };
          database = db;
          resolve(db);
        };
        request.onerror = function (event) {
          event.preventDefault();
          reject(request.error);
        };
        request.onblocked = function () {
          reject(new DOMException('blocked', 'InvalidStateError'));
        };
      });
      opening.then(function () { opening = null; }, function () { opening = null; });
    }
    return opening;
  }

  // Bring the database from `old` to this version, in the one step that the
  // browser either completes or leaves undone: the files stored before
  // pupils had names become the files of the pupil without a name.
  function pageUpgrade(db, transaction, old) {
    if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE);
    if (old < 2) {
      if (!db.objectStoreNames.contains(PUPILS)) db.createObjectStore(PUPILS);
      var files = transaction.objectStore(STORE);
      var request = files.openCursor();
      request.onsuccess = function () {
        var cursor = request.result;
        if (!cursor) return;
        if (typeof cursor.key === 'string') {
          files.put(cursor.value, cursor.key === HISTORY ?
            ['', HISTORY, new Uint8Array(cursor.value).length] : ['', cursor.key]);
          cursor.delete();
        }
        cursor.continue();
      };
    }
  }

  // The key range of all records of pupil `name`.
  function pageFilesOf(name) {
    return IDBKeyRange.bound([name], [name, []]);
  }

  // The key range of the records of pupil `name`'s file `file`: its own
  // record and its pieces (with `from`: the pieces that end past byte
  // `from` only).
  function pageRecordsOf(name, file, from) {
    if (from === undefined) return IDBKeyRange.bound([name, file], [name, file, []]);
    return IDBKeyRange.bound([name, file, from], [name, file, []], true, true);
  }

  // In the transaction of `store`: the bytes of pupil `name`'s stored file
  // `file` to `done` (null when there is none), and the number of its
  // records.
  function pageReadStored(store, name, file, done) {
    store.getAll(pageRecordsOf(name, file)).onsuccess = function (event) {
      var records = event.target.result;
      done(records.length ? pageJoinAll(records.map(function (record) {
        return new Uint8Array(record);
      })) : null, records.length);
    };
  }

  // The bytes of pupil `name`'s stored file `file`, or null: the one way
  // the page reads a stored file outside its own pupil's storage steps.
  function pageStoredFile(name, file) {
    return pageTransact('readonly', function (files, outcome) {
      pageReadStored(files, name, file, function (bytes) { outcome.bytes = bytes; });
    }, 0).then(function (outcome) { return outcome.bytes; });
  }

  // `bytes` as an ArrayBuffer of their own, to store.
  function pageBuffer(bytes) {
    return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ?
      bytes.buffer : bytes.slice().buffer;
  }

  function pageDropDatabase() {
    if (!database) return;
    try { database.close(); } catch (ignored) { /* closed already */ }
    database = null;
  }

  // Run one transaction over the stores: `work(files, outcome, pupils)`
  // makes its requests and may fill `outcome`, which the promise resolves to once the
  // transaction has committed. A failed transaction is tried again on a
  // newly opened connection, twice at most; the promise rejects with the
  // last error.
  function pageTransact(mode, work, tries) {
    if (tries === undefined) tries = 2;
    return pageDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        var outcome = {};
        // A connection that the browser closes may leave its transaction
        // without an end.
        var closed = function () { fail(new DOMException('closed', 'UnknownError')); };
        var fail = function (error) {
          db.removeEventListener('close', closed);
          try { transaction.abort(); } catch (ignored) { /* ended already */ }
          reject(error);
        };
        var transaction = db.transaction([STORE, PUPILS], mode);
        db.addEventListener('close', closed);
        try {
          work(transaction.objectStore(STORE), outcome, transaction.objectStore(PUPILS));
        } catch (e) {
          fail(e);
          return;
        }
        transaction.oncomplete = function () {
          db.removeEventListener('close', closed);
          resolve(outcome);
        };
        // A request that fails fails the whole transaction.
        transaction.onerror = function (event) { fail(event.target.error); };
        transaction.onabort = function () {
          fail(transaction.error || new DOMException('aborted', 'AbortError'));
        };
      });
    }).catch(function (error) {
      pageDropDatabase();
      if (tries > 0) return pageTransact(mode, work, tries - 1);
      throw error;
    });
  }

  // Run `step` (a function giving a promise) after the storage steps
  // queued before it; resolves to what it gives.
  function pageQueue(step) {
    var run = queue.then(step);
    queue = run.catch(function () {});
    return run;
  }

  // Tell the page's other tabs that this pupil's record `name` changed.
  function pageAnnounce(name) {
    if (channel) channel.postMessage({ pupil: pupil, file: name });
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

  // The byte arrays `parts` one after another.
  function pageJoinAll(parts) {
    var size = 0;
    parts.forEach(function (part) { size += part.length; });
    var joined = new Uint8Array(size);
    var at = 0;
    parts.forEach(function (part) {
      joined.set(part, at);
      at += part.length;
    });
    return joined;
  }

  function pageJoin(first, second) {
    var joined = new Uint8Array(first.length + second.length);
    joined.set(first);
    joined.set(second, first.length);
    return joined;
  }

  function pageStartsWithHeader(bytes) {
    if (bytes.length < historyHeader.length) return false;
    for (var i = 0; i < historyHeader.length; ++i) {
      if (bytes[i] !== historyHeader.charCodeAt(i)) return false;
    }
    return true;
  }

  // Copy the pupil's stored files `names` (all when null) but the history
  // into the storage folder; the records always hold the newest bytes of
  // their file.
  function pageLoad(names) {
    return pageTransact('readonly', function (store, outcome) {
      outcome.files = [];
      var request = store.openKeyCursor(pageFilesOf(pupil));
      request.onsuccess = function () {
        var cursor = request.result;
        if (!cursor) return;
        var name = cursor.key[1];
        if (name !== HISTORY && (!names || names.indexOf(name) >= 0)) {
          pageReadStored(store, pupil, name, function (bytes) {
            outcome.files.push([name, bytes]);
          });
        }
        // On to the next file's records.
        cursor.continue([pupil, name, []]);
      };
    }).then(function (outcome) {
      outcome.files.forEach(function (file) { pageWriteFile(file[0], file[1]); });
      loaded = true;
      pageUpdateDownloads();
    });
  }

  // Store the history lines not stored yet as a piece after the stored
  // history, in one transaction with looking up its last key, and take
  // over the lines other tabs stored meanwhile, reading only those:
  // afterwards the history in memory is the stored one and the lines still
  // to store. A history that this tab began gives no second header; when
  // the stored history is gone, this tab's whole history is stored. A
  // history read whole (at the start) of many pieces is joined into one
  // afterwards.
  function pageSyncHistory() {
    historyQueued = false;
    var taken = unstored.length;
    var fresh = pageJoinAll(unstored.slice(0, taken));
    var mark = historyMark;
    return pageTransact('readwrite', function (store, outcome) {
      outcome.adding = fresh;
      // Store `adding` after the stored history of `end` bytes.
      var add = function (end) {
        outcome.end = end + outcome.adding.length;
        outcome.added = outcome.adding.length > 0;
        if (outcome.added) store.put(pageBuffer(outcome.adding), [pupil, HISTORY, outcome.end]);
      };
      // The stored history whole: it replaces what memory holds of it.
      var readWhole = function () {
        pageReadStored(store, pupil, HISTORY, function (stored, records) {
          if (mark === 0 && stored.length && pageStartsWithHeader(fresh)) {
            outcome.adding = fresh.subarray(historyHeader.length);
          }
          outcome.replace = stored;
          outcome.join = records > JOIN_PIECES;
          add(stored.length);
        });
      };
      // What other tabs stored after byte `mark`, the pieces that end past it.
      var readAfter = function (end) {
        var later = [];
        var at = mark;
        var request = store.openCursor(pageRecordsOf(pupil, HISTORY, mark));
        request.onsuccess = function () {
          var cursor = request.result;
          if (cursor) {
            var piece = new Uint8Array(cursor.value);
            var begins = cursor.key[2] - piece.length;
            // A piece may hold bytes before the mark when pieces were joined.
            if (begins > at || begins < (later.length ? at : 0)) {
              readWhole();
              return;
            }
            later.push(piece.subarray(at - begins));
            at = cursor.key[2];
            cursor.continue();
          } else if (at !== end) {
            readWhole();
          } else {
            outcome.later = later;
            add(end);
          }
        };
      };
      var request = store.openKeyCursor(pageRecordsOf(pupil, HISTORY), 'prev');
      request.onsuccess = function () {
        var key = request.result ? request.result.key : null;
        var piece = key && key.length === 3;
        if (!key) {
          // Nothing stored: all of this tab's history is.
          if (mark) outcome.adding = pageReadFile(HISTORY, 0, mark + fresh.length) || fresh;
          add(0);
        } else if (piece && key[2] === mark) {
          add(mark);
        } else if (piece && mark > 0 && key[2] > mark) {
          readAfter(key[2]);
        } else {
          readWhole();
        }
      };
    }).then(function (outcome) {
      unstored.splice(0, taken);
      var before = outcome.replace || (outcome.later &&
        pageJoinAll([pageReadFile(HISTORY, 0, mark) || new Uint8Array(0)].concat(outcome.later)));
      if (before) {
        // Lines the program appended while the transaction was under way.
        var later = pageReadFile(HISTORY, mark + fresh.length) || new Uint8Array(0);
        pageWriteFile(HISTORY, pageJoinAll([before, outcome.adding, later]));
      }
      historyMark = outcome.end;
      failure = 0;
      if (outcome.added) pageAnnounce(HISTORY);
      if (outcome.join) pageQueue(pageJoinHistory).catch(function () {});
      if (!loaded) return pageLoad(null);
    }, function (error) {
      failure = pageStorageFailure(error);
      if (!retryTimer) {
        retryTimer = setTimeout(function () {
          retryTimer = null;
          pageStoreChanges();
        }, RETRY_MS);
      }
    }).then(pageShowStatus);
  }

  // Replace the pieces of the stored history by one piece of the same
  // bytes, those in memory, unless another tab stored more since; a
  // failure leaves the pieces as they are, to be joined at another start.
  function pageJoinHistory() {
    var end = historyMark;
    var bytes = pageReadFile(HISTORY, 0, end);
    if (!bytes || bytes.length !== end) return Promise.resolve();
    return pageTransact('readwrite', function (store) {
      var request = store.openKeyCursor(pageRecordsOf(pupil, HISTORY), 'prev');
      request.onsuccess = function () {
        var key = request.result ? request.result.key : null;
        if (!key || key.length !== 3 || key[2] !== end) return;
        store.delete(pageRecordsOf(pupil, HISTORY));
        store.put(pageBuffer(bytes), [pupil, HISTORY, end]);
      };
    }, 0);
  }

  // The answers in the history in memory that are not stored yet.
  function pageUnstoredAnswers() {
    var lines = 0;
    unstored.forEach(function (bytes) {
      for (var i = 0; i < bytes.length; ++i) lines += bytes[i] === 10 ? 1 : 0;
    });
    return historyMark === 0 && unstored.length && pageStartsWithHeader(unstored[0]) ?
      lines - 1 : lines;
  }

  // The status line: whether the program has ended, and the terminal's
  // note on the history when answers are not stored.
  function pageShowStatus() {
    var text = endText;
    var unstored = refused || failure ? pageUnstoredAnswers() : 0;
    if (unstored > 0) {
      text += (text ? ' ' : '') + 'Der Verlauf ' + HISTORY +
        ' konnte nicht geschrieben werden: ' + reasons[refused ? 2 : failure] + ' (' +
        (unstored === 1 ? '1 Antwort fehlt' : unstored + ' Antworten fehlen') + ' darin)' +
        (refused ? '' : '; die Seite speichert sie, sobald es wieder geht.');
    }
    document.getElementById('status').textContent = text;
    pageUpdateDownloads();
  }

  // The pupils known on this device, in alphabetical order: those added
  // and those with stored files ('' among them when it has any).
  function pageListPupils() {
    return pageTransact('readonly', function (files, outcome, pupils) {
      var seen = {};
      outcome.names = [];
      var add = function (name) {
        if (Object.prototype.hasOwnProperty.call(seen, '=' + name)) return;
        seen['=' + name] = true;
        outcome.names.push(name);
      };
      pupils.getAllKeys().onsuccess = function (event) { event.target.result.forEach(add); };
      var request = files.openKeyCursor();
      request.onsuccess = function () {
        var cursor = request.result;
        if (!cursor) return;
        add(cursor.key[0]);
        // On to the next pupil's records.
        cursor.continue([cursor.key[0], []]);
      };
    }, 0).then(function (outcome) {
      var order = new Intl.Collator('de');
      return outcome.names.sort(function (a, b) { return a === '' ? -1 : b === '' ? 1 : order.compare(a, b); });
    });
  }

  // Make `name` known on this device.
  function pageAddPupil(name) {
    return pageQueue(function () {
      return pageTransact('readwrite', function (files, outcome, pupils) {
        pupils.put(name, name);
      }, 0);
    }).then(function () {
      if (channel) channel.postMessage({ pupils: true });
    });
  }

  // Delete pupil `name` and every file of it, in one step.
  function pageRemovePupil(name) {
    return pageQueue(function () {
      return pageTransact('readwrite', function (files, outcome, pupils) {
        pupils.delete(name);
        files.delete(pageFilesOf(name));
      }, 0);
    }).then(function () {
      if (channel) channel.postMessage({ pupils: true, removed: name });
    });
  }

  // The stored results file and history of pupil `name` (bytes or null).
  function pageStoredFiles(name) {
    return Promise.all([pageStoredFile(name, RESULTS), pageStoredFile(name, HISTORY)])
      .then(function (files) { return { results: files[0], history: files[1] }; });
  }

  var pupilStorage = {
    list: pageListPupils, add: pageAddPupil, remove: pageRemovePupil, files: pageStoredFiles,
    offers: pageOffers, offer: pageOffer, onListChanged: null
  };

  // The pupil the page runs as: the one its address names (?kind=Anna,
  // spelled as known on this device; ?kind= for the pupil without a
  // name), else the one chosen on "Wer übt?", which the address then
  // names, so that a reload stays with that pupil.
  function pageChoosePupil() {
    var address = new URL(location.href);
    var asked = address.searchParams.get('kind');
    return pageListPupils().catch(function () { return null; }).then(function (known) {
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
    if (pupil !== null && !refused) pageStoreChanges();
    pageQueue(function () { return Promise.resolve(); }).then(function () {
      if (address) {
        location.assign(address);
      } else {
        location.reload();
      }
    });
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
    if (message.removed === pupil) {
      // Nothing of the pupil may be stored again, not even what this tab has.
      refused = true;
      pageLeave(pageChooserAddress());
      return;
    }
    if (refused || message.pupil !== pupil) return;
    if (message.file === HISTORY) {
      pageStoreChanges(true);
    } else if (typeof message.file === 'string') {
      pageQueue(function () { return pageLoad([message.file]); }).catch(function () {});
    }
  }

  // Make the pupil known on this device, unless it is the one without a
  // name; storage that fails here fails the load after it too.
  function pageKnowPupil() {
    if (pupil === '') return Promise.resolve();
    return pageTransact('readwrite', function (files, outcome, pupils) {
      pupils.get(pupil).onsuccess = function (event) {
        if (event.target.result === undefined) {
          pupils.put(pupil, pupil);
          outcome.added = true;
        }
      };
    }, 0).then(function (outcome) {
      if (outcome.added && channel) channel.postMessage({ pupils: true });
    }, function () {});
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
  // Storage that is full now is no refusal: the files are stored once
  // there is room again.
  function pageStorageOpen(name) {
    folder = name;
    FS.mkdir(folder);
    return pageChoosePupil().then(function (chosen) {
      pupil = chosen;
      pageShowPupil();
      canvas.focus();
      return pageQueue(function () {
        return pageKnowPupil().then(function () { return pageLoad(null); }).then(pageSyncHistory);
      });
    }).then(function () {
      return 0;
    }, function (error) {
      refused = pageStorageFailure(error) !== 1;
      return refused ? 2 : 0;
    }).then(function (result) {
      pageShowStatus();
      return result;
    });
  }

  // Store the file `from` of the storage folder as `to`, the file it is
  // about to replace: 0, 1 when the storage is full, 2 when it is refused.
  function pageStorageSave(from, to) {
    var base = function (path) { return path.substring(path.lastIndexOf('/') + 1); };
    from = base(from);
    to = base(to);
    if (refused) return Promise.resolve(2);
    return pageQueue(function () {
      return pageTransact('readwrite', function (store) {
        store.delete(pageRecordsOf(pupil, to, -Infinity));
        store.put(FS.readFile(folder + '/' + from).buffer, [pupil, to]);
      });
    }).then(function () {
      pageAnnounce(to);
      return 0;
    }, pageStorageFailure);
  }

  // When a history line was appended, at a key wait while storing fails,
  // and when another tab stored history lines (`others`): store the
  // answers given since the last store, in the background, and take over
  // those of other tabs. Its failures are not the program's to see; the
  // status line tells them.
  function pageStoreChanges(others) {
    if (refused) {
      pageShowStatus();
      return;
    }
    if (historyQueued || (!others && !failure && !unstored.length)) return;
    historyQueued = true;
    pageQueue(pageSyncHistory).catch(function () {});
  }

  // The program appended `bytes` to the history `name` in the storage
  // folder: store them.
  function pageStorageAppend(name, bytes) {
    if (name.substring(name.lastIndexOf('/') + 1) !== HISTORY) return;
    unstored.push(bytes.slice());
    pageStoreChanges();
  }

  // The local time into HEAP32 from `at`: year, month, day, hour, minute,
  // second, hundredths.
  function pageLocalTime(at) {
    var now = new Date();
    HEAP32.set([now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(),
                now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)], at);
  }

  function pageStart() {
    canvas = document.getElementById('screen');
    touchKeys = document.getElementById('touch-keys');
    if (typeof BroadcastChannel !== 'undefined') {
      channel = new BroadcastChannel('zolm');
      channel.onmessage = function (event) { pageHear(event.data); };
    }
    // The buttons never take the keyboard focus from the screen.
    Object.keys(DOWNLOADS).concat(['restart', 'restart-large', 'switch-pupil']).forEach(function (id) {
      var button = document.getElementById(id);
      button.tabIndex = -1;
      button.addEventListener('mousedown', function (event) { event.preventDefault(); });
      button.addEventListener('click', function () {
        if (id === 'restart' || id === 'restart-large') {
          pageLeave(null);
        } else if (id === 'switch-pupil') {
          pageLeave(pageChooserAddress());
        } else {
          pageOffer(pageFolderFiles(), DOWNLOADS[id], pupil);
        }
      });
    });
    pageSetUpTouchKeys();
    window.addEventListener('keydown', pageOnKeyDown);
    // The room for the screen changes with the window and when the touch
    // keys go.
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(function () { pageLayout(); }).observe(canvas.parentNode);
    } else {
      window.addEventListener('resize', pageLayout);
    }
    pageWatchRatio();
    canvas.focus();
    pageLayout();
    fontReady = pageLoadFont().then(pageLayout);
  }

  // Draw anew when the device pixels per CSS pixel change (zooming the
  // page, a window moved to another screen), so that the grid stays
  // sharp; zooming also changes the room, which the layout follows.
  function pageWatchRatio() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var changed = function () {
      query.removeListener(changed);
      pageLayout();
      pageWatchRatio();
    };
    query.addListener(changed);
  }

  Module.zolmSetLook = function (glyphsAt, coloursAt) {
    for (var b = 0; b < 256; ++b) glyphs[b] = HEAPU32[glyphsAt + b];
    for (var c = 0; c < 16; ++c) {
      palette[c] = '#' + (0x1000000 + HEAPU32[coloursAt + c]).toString(16).substring(1);
    }
  };
  Module.zolmSetStorageTexts = function (header, full, refusal) {
    historyHeader = header;
    reasons = ['', full, refusal];
  };
  Module.zolmFontReady = function () { return fontReady; };
  Module.zolmPresent = function (at) {
    var cells = HEAPU8.subarray(at, at + CELL_BYTES);
    pageDraw(cells);
    zolmReader.show(cells, glyphs);
    if (failure) pageStoreChanges();
    pageUpdateDownloads();
    if (!pageStart.shownOnce) {
      pageStart.shownOnce = true;
      performance.mark('zolm-first-screen');
    }
  };
  Module.zolmKeyWaiting = function () { return keys.length ? keys.shift() : -1; };
  Module.zolmNextKey = function () {
    return new Promise(function (resolve) { keyWaiter = resolve; });
  };
  Module.zolmLocalTime = pageLocalTime;
  Module.zolmStorageOpen = pageStorageOpen;
  Module.zolmStorageSave = pageStorageSave;
  Module.zolmStorageAppend = pageStorageAppend;
  Module.zolmEnd = function (status, report, at) {
    if (at) {
      pageDraw(HEAPU8.subarray(at, at + CELL_BYTES));
      zolmReader.show(HEAPU8.subarray(at, at + CELL_BYTES), glyphs);
    }
    ended = true;
    keys = [];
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
    }
  };

  // The program's arguments from the page's address, as a command line
  // would give them: ?ueben (or the device's default) asks for the
  // practice round, ?runde=N sets its size.
  var address = new URL(location.href).searchParams;
  var practice = address.has('ueben') || devicePractice.on();
  Module.arguments = practice ? ['--ueben'] : [];
  if (practice && address.has('runde'))
    Module.arguments.push('--runde=' + address.get('runde'));

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', pageStart);
  } else {
    pageStart();
  }
  return {
    layout: pageLayout, shown: function () { return shown; }, storage: pupilStorage,
    practice: devicePractice,
    leave: pageLeave, chooserAddress: pageChooserAddress
  };
})();
