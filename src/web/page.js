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
// - The files live in memory under the storage folder while the program
//   runs; storing copies the whole folder (but hidden files, which are
//   files being written) into one IndexedDB store, and opening copies the
//   store back. A results file is stored as part of its replacing the old
//   one; a file that grew otherwise (the answer history) at the next key
//   wait, in the background.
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
  // The files the page offers for download, by the id of their button.
  var DOWNLOADS = { 'download-results': 'ZOLM.TXT', 'download-history': 'ZOLM-VERLAUF.CSV' };

  var canvas, context, statusLine, touchKeys;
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
  var database = null;     // the IndexedDB database, once opened
  var fontReady = null;
  var storedLook = '';     // the folder's names, sizes and times when last stored
  var storing = null;      // the store under way, if any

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
    var code = pageKeyCode(event);
    if (code < 0 || ended) return;
    event.preventDefault();
    touchKeys.hidden = true;  // there is a keyboard
    pageKey(code);
  }

  // The touch keys, for a device without a keyboard.
  function pageSetUpTouchKeys() {
    var labels = [['0', 48], ['1', 49], ['2', 50], ['3', 51], ['4', 52], ['5', 53], ['6', 54],
                  ['7', 55], ['8', 56], ['9', 57], ['\u232b', 8], ['Enter', 13], ['ESC', 27],
                  ['\u2191', EXTENDED + 72]];
    labels.forEach(function (label) {
      var button = document.createElement('button');
      button.textContent = label[0];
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

  function pageStatus(text) { statusLine.textContent = text; }

  // Whether the storage folder holds `name`.
  function pageHasFile(name) {
    try {
      FS.stat(folder + '/' + name);
      return true;
    } catch (e) {
      return false;
    }
  }

  // Offer the bytes of `name` from the storage folder as a download.
  function pageDownload(name) {
    if (!pageHasFile(name)) return;
    var blob = new Blob([FS.readFile(folder + '/' + name)], { type: 'application/octet-stream' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }

  // A download button is there to press when its file is.
  function pageUpdateDownloads() {
    Object.keys(DOWNLOADS).forEach(function (id) {
      document.getElementById(id).disabled = !pageHasFile(DOWNLOADS[id]);
    });
  }

  // 1 for storage that is full, 2 for any other refusal.
  function pageStorageFailure(error) {
    return error && error.name === 'QuotaExceededError' ? 1 : 2;
  }

  // Open the database; resolves to it, rejects with the browser's error.
  function pageOpenDatabase() {
    return new Promise(function (resolve, reject) {
      var request = indexedDB.open('zolm', 1);
      request.onupgradeneeded = function () { request.result.createObjectStore(STORE); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (event) {
        event.preventDefault();
        reject(request.error);
      };
      request.onblocked = function () { reject(new DOMException('blocked', 'InvalidStateError')); };
    });
  }

  // Copy the stored files into the storage folder: 0, or 2 when refused.
  function pageStorageOpen(name) {
    folder = name;
    FS.mkdir(folder);
    var opened;
    try {
      opened = pageOpenDatabase();
    } catch (e) {
      return Promise.resolve(2);
    }
    return opened.then(function (db) {
      database = db;
      return new Promise(function (resolve, reject) {
        var transaction = db.transaction(STORE, 'readonly');
        var request = transaction.objectStore(STORE).openCursor();
        request.onsuccess = function () {
          var cursor = request.result;
          if (!cursor) return;
          FS.writeFile(folder + '/' + cursor.key, new Uint8Array(cursor.value));
          cursor.continue();
        };
        transaction.oncomplete = function () {
          storedLook = pageFolderLook();
          resolve(0);
        };
        transaction.onabort = function () { reject(transaction.error); };
      });
    }).catch(function () {
      return 2;
    }).then(function (result) {
      pageUpdateDownloads();
      return result;
    });
  }

  // The files of the storage folder that are stored: all but hidden ones.
  function pageStoredNames() {
    return FS.readdir(folder).filter(function (n) {
      return n[0] !== '.' && FS.isFile(FS.stat(folder + '/' + n).mode);
    });
  }

  // What the stored files look like now: their names, sizes and times.
  function pageFolderLook() {
    return pageStoredNames().map(function (n) {
      var info = FS.stat(folder + '/' + n);
      return n + ':' + info.size + ':' + info.mtime.getTime();
    }).join('/');
  }

  // Store the files of the storage folder as they are once the file
  // `from` has taken the name `to` (none when both are empty), and forget
  // stored files that are gone: 0, 1 when the storage is full, 2 when it
  // is refused.
  function pageStorageSave(from, to) {
    if (!database) return Promise.resolve(2);
    var base = function (name) { return name.substring(name.lastIndexOf('/') + 1); };
    from = base(from);
    to = base(to);
    var saving = new Promise(function (resolve) {
      var transaction;
      try {
        var names = pageStoredNames().filter(function (n) { return !from || n !== to; });
        var look = pageFolderLook();
        transaction = database.transaction(STORE, 'readwrite');
        var store = transaction.objectStore(STORE);
        names.forEach(function (n) { store.put(FS.readFile(folder + '/' + n).buffer, n); });
        if (from) {
          store.put(FS.readFile(folder + '/' + from).buffer, to);
          names.push(to);
        }
        var keysRequest = store.getAllKeys();
        keysRequest.onsuccess = function () {
          keysRequest.result.forEach(function (key) {
            if (names.indexOf(key) < 0) store.delete(key);
          });
        };
      } catch (e) {
        if (transaction) {
          try { transaction.abort(); } catch (ignored) { /* already ended */ }
        }
        resolve(pageStorageFailure(e));
        return;
      }
      transaction.oncomplete = function () {
        if (!from) storedLook = look;
        resolve(0);
      };
      transaction.onerror = function (event) { event.preventDefault(); };
      transaction.onabort = function () { resolve(pageStorageFailure(transaction.error)); };
    });
    storing = saving.then(function (result) {
      if (from) storedLook = '';  // the rename is still to come: look again at the next wait
      pageUpdateDownloads();
      return result;
    });
    return storing;
  }

  // At a key wait: store the folder in the background when a file changed
  // since it was last stored. Its failures are not the program's to see.
  function pageStoreChanges() {
    if (!database || pageFolderLook() === storedLook) return;
    var after = storing || Promise.resolve();
    storing = after.then(function () {
      return pageFolderLook() === storedLook ? 0 : pageStorageSave('', '');
    });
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
    statusLine = document.getElementById('status');
    touchKeys = document.getElementById('touch-keys');
    // The buttons never take the keyboard focus from the screen.
    Object.keys(DOWNLOADS).concat(['restart']).forEach(function (id) {
      var button = document.getElementById(id);
      button.tabIndex = -1;
      button.addEventListener('mousedown', function (event) { event.preventDefault(); });
      button.addEventListener('click', function () {
        if (id === 'restart') {
          location.reload();
        } else {
          pageDownload(DOWNLOADS[id]);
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
    canvas.focus();
    pageLayout();
    fontReady = pageLoadFont().then(pageLayout);
  }

  Module.zolmSetLook = function (glyphsAt, coloursAt) {
    for (var b = 0; b < 256; ++b) glyphs[b] = HEAPU32[glyphsAt + b];
    for (var c = 0; c < 16; ++c) {
      palette[c] = '#' + (0x1000000 + HEAPU32[coloursAt + c]).toString(16).substring(1);
    }
  };
  Module.zolmFontReady = function () { return fontReady; };
  Module.zolmPresent = function (at) {
    pageDraw(HEAPU8.subarray(at, at + CELL_BYTES));
    pageStoreChanges();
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
  Module.zolmEnd = function (status, report, at) {
    if (at) pageDraw(HEAPU8.subarray(at, at + CELL_BYTES));
    ended = true;
    keys = [];
    pageStatus('ZOLM ist beendet.' + (report ? ' ' + report : ''));
    document.getElementById('restart').hidden = false;
  };

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', pageStart);
  } else {
    pageStart();
  }
  return { layout: pageLayout, shown: function () { return shown; } };
})();
