// The page's storage: the pupils' files in one IndexedDB database, shared
// by every tab of the page. It knows nothing of the page around it: the
// IndexedDB it works on, the folder in memory that the program reads and
// writes, the other tabs and the clock are handed to zolmStore.create, so
// that it runs the same in a browser and under node against a stand-in.
//
// - In one IndexedDB store, a file is the records keyed [pupil, file name]
//   and [pupil, file name, end], joined in key order (array keys: no name
//   can make two keys meet); the records are the truth, shared by every
//   tab. A results file is one record [pupil, name], stored whole as part
//   of its replacing the old one, never otherwise. The answer history is
//   pieces [pupil, name, end], `end` being the history's length up to the
//   piece's last byte: each line appended is handed over as it is appended
//   (`unstored`) and stored as a piece of its own, after the last key is
//   looked up in the same transaction, so an answer costs the same however
//   long the history is and no tab writes an old copy over what another
//   stored. A tab that stored tells the others, which read what is new.
// - The history in memory is the stored history's first `historyMark`
//   bytes followed by the `unstored` lines; it is written anew only when
//   another tab's lines came in between. When the history has become many
//   pieces, they are joined into one once the pupil's files are read.
// - The storage steps run one after another (`queue`), so no two of this
//   tab's transactions ever meet.
// - When a store fails, the connection is opened anew and the store tried
//   again; history lines that still cannot be stored stay in memory and
//   are tried again every few seconds and whenever the page asks, and
//   `note` says how many are missing meanwhile.
// - Every record is checked before it is used: its key's shape, its value
//   bytes (an ArrayBuffer) of no more than a file of its kind can have.
//   One that fails is left out and told in `damaged` ({pupil, file}, the
//   file null for a pupil's name that is none); a history with such a
//   record is stored anew from the rest, as one piece, so that its pieces
//   line up again. A damaged record never stops another pupil or the list.
'use strict';

var zolmStore = (function () {
  var STORE = 'files';
  var PUPILS = 'pupils';   // the pupils added on this device, by name
  var VERSION = 2;         // 1 had the files of one pupil, keyed by file name
  var RETRY_MS = 2000;     // until history lines that could not be stored are tried again
  var JOIN_PIECES = 100;   // a history of more pieces is joined into one
  // The most bytes a stored file may have: a results file is about 1.5 KB,
  // a history of a million answers about 50 MB.
  var RESULTS_MOST = 1 << 20;
  var HISTORY_MOST = 1 << 28;

  // Whether `key` is one the page stores: [pupil, file] or [pupil, file,
  // end], names as strings, `end` a length a history may have.
  function storeKeyValid(key) {
    if (!Array.isArray(key) || typeof key[0] !== 'string' || typeof key[1] !== 'string') return false;
    if (key.length === 2) return true;
    return key.length === 3 && Number.isInteger(key[2]) && key[2] > 0 && key[2] <= HISTORY_MOST;
  }

  // `key` as a short text for a note.
  function storeKeyText(key) {
    var text;
    try {
      text = typeof key === 'string' ? key : JSON.stringify(key);
    } catch (e) {
      text = '?';
    }
    return String(text).substring(0, 40);
  }

  // 1 for storage that is full, 2 for any other refusal.
  function storeFailure(error) {
    return error && error.name === 'QuotaExceededError' ? 1 : 2;
  }

  // The byte arrays `parts` one after another.
  function storeJoinAll(parts) {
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

  // `bytes` as an ArrayBuffer of their own, to store.
  function storeBuffer(bytes) {
    return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ?
      bytes.buffer : bytes.slice().buffer;
  }

  // The storage of one page. `env` holds:
  //   indexedDB, IDBKeyRange  the browser's, or a stand-in
  //   folder                  read(name, offset, end): bytes or null, and
  //                           write(name, bytes): the files in memory
  //   post(message)           tells the page's other tabs, or null
  //   changed()               the files in memory or the note changed
  //   later(work, ms)         runs `work` after `ms` (setTimeout)
  //   isName(name)            whether a stored string is a pupil's name
  function storeCreate(env) {
    var IDBKeyRange = env.IDBKeyRange;
    var database = null;     // the open IndexedDB connection, or null
    var opening = null;      // the opening of it under way
    var queue = Promise.resolve();  // the storage steps, done one after another
    var loaded = false;      // the stored files were copied into the folder
    var retryTimer = null;
    var historyMark = 0;     // bytes of the history in memory that are stored
    var unstored = [];       // the lines appended since, in order (Uint8Arrays)
    var historyQueued = false;  // a store of the history is waiting in the queue
    var texts = { header: '', history: '', results: '', reasons: ['', '', ''] };
    var store = {
      pupil: null,   // whose files the folder holds, once chosen
      refused: false,  // nothing may be stored: the browser refused, or the pupil is gone
      failure: 0,      // why the history could not be stored: 0, 1 full, 2 refused
      unavailable: false,  // the browser refused the storage at the start
      damaged: []      // the damaged records left out: {pupil, file}
    };

    // Tell that a record of `pupil`'s `file` (null: the name) was left out.
    function storeDamaged(pupil, file) {
      var known = store.damaged.some(function (d) { return d.pupil === pupil && d.file === file; });
      if (!known) store.damaged.push({ pupil: pupil, file: file });
    }

    function storeIsName(name) {
      return typeof name === 'string' && (name === '' || !env.isName || env.isName(name));
    }

    function storeChanged() {
      if (env.changed) env.changed();
    }

    function storePost(message) {
      if (env.post) env.post(message);
    }

    // The open connection to the database, opened anew when the browser has
    // closed it (as Chromium does when the disk is full); rejects with the
    // browser's error.
    function storeDatabase() {
      if (database) return Promise.resolve(database);
      if (!opening) {
        opening = new Promise(function (resolve, reject) {
          var request = env.indexedDB.open('zolm', VERSION);
          request.onupgradeneeded = function (event) {
            storeUpgrade(request.result, request.transaction, event.oldVersion);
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

    // Bring the database from `old` to this version, in the one step that
    // the browser either completes or leaves undone: the files stored
    // before pupils had names become the files of the pupil without a name,
    // each one record [pupil, file], which the first store of the history
    // makes a piece (this may run before the program has named its files).
    function storeUpgrade(db, transaction, old) {
      if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE);
      if (old < 2) {
        if (!db.objectStoreNames.contains(PUPILS)) db.createObjectStore(PUPILS);
        var files = transaction.objectStore(STORE);
        var request = files.openCursor();
        request.onsuccess = function () {
          var cursor = request.result;
          if (!cursor) return;
          // A record that is no file's bytes stays, to be left out as damaged.
          if (typeof cursor.key === 'string' && cursor.value instanceof ArrayBuffer) {
            files.put(cursor.value, ['', cursor.key]);
            cursor.delete();
          }
          cursor.continue();
        };
      }
    }

    // The key range of all records of pupil `name`.
    function storeFilesOf(name) {
      return IDBKeyRange.bound([name], [name, []]);
    }

    // The key range of the records of pupil `name`'s file `file`: its own
    // record and its pieces (with `from`: the pieces that end past byte
    // `from` only).
    function storeRecordsOf(name, file, from) {
      if (from === undefined) return IDBKeyRange.bound([name, file], [name, file, []]);
      return IDBKeyRange.bound([name, file, from], [name, file, []], true, true);
    }

    // In the transaction of `files`: the bytes of pupil `name`'s stored
    // file `file` to `done` (null when there is none), the number of its
    // records, and whether they must be stored anew (a damaged one left
    // out, or pieces that do not line up).
    function storeReadStored(files, name, file, done) {
      var range = storeRecordsOf(name, file);
      var keys = [];
      files.getAllKeys(range).onsuccess = function (event) { keys = event.target.result; };
      files.getAll(range).onsuccess = function (event) {
        storeJoinStored(name, file, keys, event.target.result, done);
      };
    }

    // The records `keys` and `values` of pupil `name`'s file `file` (all of
    // its key range, in order) to `done`, as storeReadStored gives them.
    function storeJoinStored(name, file, keys, values, done) {
      var history = file === texts.history;
      var most = history ? HISTORY_MOST : RESULTS_MOST;
      var parts = [];
      var size = 0;
      var damaged = false;
      var lined = true;
      values.forEach(function (value, i) {
        var key = keys[i];
        if (!storeKeyValid(key) || (key.length === 3 && !history) ||
            !(value instanceof ArrayBuffer) || value.byteLength > most - size) {
          damaged = true;
          return;
        }
        size += value.byteLength;
        // A history is pieces, each keyed by its end.
        if (history && (key.length !== 3 || key[2] !== size)) lined = false;
        parts.push(new Uint8Array(value));
      });
      if (damaged) storeDamaged(name, file);
      done(parts.length ? storeJoinAll(parts) : null, values.length, damaged || !lined);
    }

    // Every pupil's stored results file and history (bytes or null), as a
    // Map of name to {results, history} for each pupil that has either,
    // read in one transaction from this call on: the report's way to the
    // class, which need not wait for the pupils' list. The records are
    // told apart once `named` (a promise) has the program's file names.
    function storeStoredAll(named) {
      var read = storeTransact('readonly', function (files, outcome) {
        files.getAllKeys().onsuccess = function (event) { outcome.keys = event.target.result; };
        files.getAll().onsuccess = function (event) { outcome.values = event.target.result; };
      }, 0);
      return Promise.all([read, named]).then(function (got) {
        var keys = got[0].keys, values = got[0].values;
        var all = new Map();
        // A file's records, keyed [pupil, file, ...], follow one another.
        var same = function (key, pupil, file) {
          return Array.isArray(key) && key.length >= 2 && key[0] === pupil && key[1] === file;
        };
        for (var i = 0; i < keys.length;) {
          var key = keys[i];
          var end = i + 1;
          var which = !Array.isArray(key) || typeof key[0] !== 'string' ? null
            : key[1] === texts.results ? 'results' : key[1] === texts.history ? 'history' : null;
          if (which !== null) {
            while (end < keys.length && same(keys[end], key[0], key[1])) ++end;
            if (!all.has(key[0])) all.set(key[0], { results: null, history: null });
            var pupil = all.get(key[0]);
            storeJoinStored(key[0], key[1], keys.slice(i, end), values.slice(i, end),
                            function (bytes) { if (bytes) pupil[which] = bytes; });
          }
          i = end;
        }
        return all;
      });
    }

    function storeDropDatabase() {
      if (!database) return;
      try { database.close(); } catch (ignored) { /* closed already */ }
      database = null;
    }

    // Run one transaction over the stores: `work(files, outcome, pupils)`
    // makes its requests and may fill `outcome`, which the promise resolves
    // to once the transaction has committed. A failed transaction is tried
    // again on a newly opened connection, twice at most; the promise
    // rejects with the last error. `atOnce`: `work` makes every request of
    // the transaction, which is committed at once, so that it is on its
    // way to the disk also when the page goes right after.
    function storeTransact(mode, work, tries, atOnce) {
      if (tries === undefined) tries = 2;
      return storeDatabase().then(function (db) {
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
            if (atOnce && transaction.commit) transaction.commit();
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
        storeDropDatabase();
        if (tries > 0) return storeTransact(mode, work, tries - 1, atOnce);
        throw error;
      });
    }

    // Run `step` (a function giving a promise) after the storage steps
    // queued before it; resolves to what it gives.
    function storeQueue(step) {
      var run = queue.then(step);
      queue = run.catch(function () {});
      return run;
    }

    // Tell the page's other tabs that this pupil's record `name` changed.
    function storeAnnounce(name) {
      storePost({ pupil: store.pupil, file: name });
    }

    function storeStartsWithHeader(bytes) {
      var header = texts.header;
      if (bytes.length < header.length) return false;
      for (var i = 0; i < header.length; ++i) {
        if (bytes[i] !== header.charCodeAt(i)) return false;
      }
      return true;
    }

    // Copy the pupil's stored files `names` (all when null) but the history
    // into the folder; the records always hold the newest bytes of their
    // file.
    function storeLoad(names) {
      var pupil = store.pupil;
      return storeTransact('readonly', function (files, outcome) {
        outcome.files = [];
        var request = files.openKeyCursor(storeFilesOf(pupil));
        request.onsuccess = function () {
          var cursor = request.result;
          if (!cursor) return;
          var key = cursor.key;
          if (!storeKeyValid(key)) {
            storeDamaged(pupil, storeKeyText(key[1]));
            cursor.continue();
            return;
          }
          // The program's files but the history; another name is no file of the program's.
          var name = key[1];
          if (name === texts.results && (!names || names.indexOf(name) >= 0)) {
            storeReadStored(files, pupil, name, function (bytes) {
              if (bytes) outcome.files.push([name, bytes]);
            });
          }
          // On to the next file's records.
          cursor.continue([pupil, name, []]);
        };
      }).then(function (outcome) {
        outcome.files.forEach(function (file) { env.folder.write(file[0], file[1]); });
        loaded = true;
        storeChanged();
      });
    }

    // Store the history lines not stored yet as a piece after the stored
    // history, in one transaction with looking up its last key, and take
    // over the lines other tabs stored meanwhile, reading only those:
    // afterwards the history in memory is the stored one and the lines
    // still to store. A history that this tab began gives no second header;
    // when the stored history is gone, this tab's whole history is stored.
    // A history read whole of many pieces is joined into one afterwards.
    function storeSyncHistory() {
      historyQueued = false;
      // Refused since it was queued: the pupil was removed, say.
      if (store.refused) return Promise.resolve();
      var pupil = store.pupil;
      var history = texts.history;
      var header = texts.header;
      var taken = unstored.length;
      var fresh = storeJoinAll(unstored.slice(0, taken));
      var mark = historyMark;
      return storeTransact('readwrite', function (files, outcome) {
        outcome.adding = fresh;
        // Store `adding` after the stored history of `end` bytes.
        var add = function (end) {
          outcome.end = end + outcome.adding.length;
          outcome.added = outcome.adding.length > 0;
          if (outcome.added) files.put(storeBuffer(outcome.adding), [pupil, history, outcome.end]);
        };
        // The stored history whole: it replaces what memory holds of it.
        var readWhole = function () {
          storeReadStored(files, pupil, history, function (stored, records, anew) {
            stored = stored || new Uint8Array(0);
            if (anew) {
              // What is left of it, as one piece.
              files.delete(storeRecordsOf(pupil, history));
              if (stored.length) files.put(storeBuffer(stored), [pupil, history, stored.length]);
            }
            if (mark === 0 && stored.length && storeStartsWithHeader(fresh)) {
              outcome.adding = fresh.subarray(header.length);
            }
            outcome.replace = stored;
            outcome.join = !anew && records > JOIN_PIECES;
            add(stored.length);
          });
        };
        // What other tabs stored after byte `mark`, the pieces that end past it.
        var readAfter = function (end) {
          var later = [];
          var at = mark;
          var request = files.openCursor(storeRecordsOf(pupil, history, mark));
          request.onsuccess = function () {
            var cursor = request.result;
            if (cursor) {
              if (!storeKeyValid(cursor.key) || !(cursor.value instanceof ArrayBuffer)) {
                readWhole();
                return;
              }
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
        var request = files.openKeyCursor(storeRecordsOf(pupil, history), 'prev');
        request.onsuccess = function () {
          var key = request.result ? request.result.key : null;
          var piece = key && storeKeyValid(key) && key.length === 3;
          if (!key) {
            // Nothing stored: all of this tab's history is.
            if (mark) outcome.adding = env.folder.read(history, 0, mark + fresh.length) || fresh;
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
          storeJoinAll([env.folder.read(history, 0, mark) || new Uint8Array(0)].concat(outcome.later)));
        if (before) {
          // Lines the program appended while the transaction was under way.
          var later = env.folder.read(history, mark + fresh.length) || new Uint8Array(0);
          env.folder.write(history, storeJoinAll([before, outcome.adding, later]));
        }
        historyMark = outcome.end;
        store.failure = 0;
        if (outcome.added) storeAnnounce(history);
        if (outcome.join) storeQueue(storeJoinHistory).catch(function () {});
        if (!loaded) return storeLoad(null);
      }, function (error) {
        store.failure = storeFailure(error);
        if (!retryTimer) {
          retryTimer = env.later(function () {
            retryTimer = null;
            storeChanges();
          }, RETRY_MS);
        }
      }).then(storeChanged);
    }

    // Replace the pieces of the stored history by one piece of the same
    // bytes, those in memory, unless another tab stored more since; a
    // failure leaves the pieces as they are, to be joined another time.
    function storeJoinHistory() {
      var pupil = store.pupil;
      var history = texts.history;
      var end = historyMark;
      var bytes = env.folder.read(history, 0, end);
      if (!bytes || bytes.length !== end) return Promise.resolve();
      return storeTransact('readwrite', function (files) {
        var request = files.openKeyCursor(storeRecordsOf(pupil, history), 'prev');
        request.onsuccess = function () {
          var key = request.result ? request.result.key : null;
          if (!key || key.length !== 3 || key[2] !== end) return;
          files.delete(storeRecordsOf(pupil, history));
          files.put(storeBuffer(bytes), [pupil, history, end]);
        };
      }, 0);
    }

    // The answers in the history in memory that are not stored yet.
    function storeUnstoredAnswers() {
      var lines = 0;
      unstored.forEach(function (bytes) {
        for (var i = 0; i < bytes.length; ++i) lines += bytes[i] === 10 ? 1 : 0;
      });
      return historyMark === 0 && unstored.length && storeStartsWithHeader(unstored[0]) ?
        lines - 1 : lines;
    }

    // The terminal's note on the history when answers are not stored, or ''.
    function storeNote() {
      var missing = store.refused || store.failure ? storeUnstoredAnswers() : 0;
      if (missing <= 0) return '';
      return 'Der Verlauf ' + texts.history + ' konnte nicht geschrieben werden: ' +
        texts.reasons[store.refused ? 2 : store.failure] + ' (' +
        (missing === 1 ? '1 Antwort fehlt' : missing + ' Antworten fehlen') + ' darin)' +
        (store.refused ? '' : '; die Seite speichert sie, sobald es wieder geht.');
    }

    // The pupils known on this device, in alphabetical order: those added
    // and those with stored files ('' among them when it has any).
    function storeListPupils() {
      return storeTransact('readonly', function (files, outcome, pupils) {
        var seen = {};
        outcome.names = [];
        var add = function (name) {
          if (!storeIsName(name)) {
            storeDamaged(storeKeyText(name), null);
            return;
          }
          if (Object.prototype.hasOwnProperty.call(seen, '=' + name)) return;
          seen['=' + name] = true;
          outcome.names.push(name);
        };
        pupils.getAllKeys().onsuccess = function (event) { event.target.result.forEach(add); };
        // All keys in one request: a cursor's step to each next pupil is a
        // turn of the browser's own, and the list holds up the first screen.
        // A pupil's records after its first one are its files' to check,
        // once the pupil is opened.
        files.getAllKeys().onsuccess = function (event) {
          var pupil = null;
          event.target.result.forEach(function (key) {
            if (pupil !== null && Array.isArray(key) && key[0] === pupil && !Array.isArray(key[1])) return;
            if (storeKeyValid(key)) {
              pupil = key[0];
              add(key[0]);
              return;
            }
            var named = Array.isArray(key) && typeof key[1] === 'string';
            storeDamaged(Array.isArray(key) ? storeKeyText(key[0]) : '?',
                         named ? key[1] : storeKeyText(key));
          });
        };
      }, 0).then(function (outcome) {
        var order = new Intl.Collator('de');
        return outcome.names.sort(function (a, b) {
          return a === '' ? -1 : b === '' ? 1 : order.compare(a, b);
        });
      });
    }

    // Make `name` known on this device.
    function storeAddPupil(name) {
      return storeQueue(function () {
        return storeTransact('readwrite', function (files, outcome, pupils) {
          pupils.put(name, name);
        }, 0);
      }).then(function () {
        storePost({ pupils: true });
      });
    }

    // Delete pupil `name` and every file of it, in one step.
    function storeRemovePupil(name) {
      return storeQueue(function () {
        return storeTransact('readwrite', function (files, outcome, pupils) {
          pupils.delete(name);
          files.delete(storeFilesOf(name));
        }, 0);
      }).then(function () {
        storePost({ pupils: true, removed: name });
      });
    }

    // This tab's pupil was removed in another tab: nothing of it is stored
    // from now on, and what this tab stored of it after the removal (a
    // save under way when it came) is removed too, after it.
    function storeForget() {
      var pupil = store.pupil;
      store.refused = true;
      return storeQueue(function () {
        return storeTransact('readwrite', function (files, outcome, pupils) {
          if (pupil !== '') pupils.delete(pupil);
          files.delete(storeFilesOf(pupil));
        });
      }).then(function () {
        // A list shown meanwhile may have had the pupil again.
        storePost({ pupils: true });
      }, function () {});
    }

    // The stored results file and history of pupil `name` (bytes or null),
    // read in one transaction, for a pupil other than the page's own (as
    // "Wer übt?" offers them before a pupil is removed).
    function storeStoredFiles(name) {
      return storeTransact('readonly', function (files, outcome) {
        storeReadStored(files, name, texts.results, function (bytes) { outcome.results = bytes; });
        storeReadStored(files, name, texts.history, function (bytes) { outcome.history = bytes; });
      }, 0).then(function (outcome) { return { results: outcome.results, history: outcome.history }; });
    }

    // Make the pupil known on this device, unless it is the one without a
    // name; storage that fails here fails the load after it too.
    function storeKnowPupil() {
      var pupil = store.pupil;
      if (pupil === '') return Promise.resolve();
      return storeTransact('readwrite', function (files, outcome, pupils) {
        pupils.get(pupil).onsuccess = function (event) {
          if (event.target.result === undefined) {
            pupils.put(pupil, pupil);
            outcome.added = true;
          }
        };
      }, 0).then(function (outcome) {
        if (outcome.added) storePost({ pupils: true });
      }, function () {});
    }

    // Fill the folder from pupil `pupil`'s stored files: resolves to 0, or
    // 2 when the browser refuses the storage (nothing is stored then).
    // Storage that is full now is no refusal: the files are stored once
    // there is room again.
    function storeOpen(pupil) {
      store.pupil = pupil;
      return storeQueue(function () {
        return storeKnowPupil().then(function () { return storeLoad(null); }).then(storeSyncHistory);
      }).then(function () {
        return 0;
      }, function (error) {
        store.refused = storeFailure(error) !== 1;
        store.unavailable = store.refused;
        return store.refused ? 2 : 0;
      }).then(function (result) {
        storeChanged();
        return result;
      });
    }

    // Store `bytes` as the pupil's file `name`, the file they are about to
    // replace: 0, 1 when the storage is full, 2 when it is refused.
    function storeSave(name, bytes) {
      if (store.refused) return Promise.resolve(2);
      return storeQueue(function () {
        if (store.refused) return Promise.reject(new DOMException('refused', 'InvalidStateError'));
        return storeTransact('readwrite', function (files) {
          files.delete(storeRecordsOf(store.pupil, name, -Infinity));
          files.put(storeBuffer(bytes), [store.pupil, name]);
        }, undefined, true);
      }).then(function () {
        storeAnnounce(name);
        return 0;
      }, storeFailure);
    }

    // When a history line was appended, when the page asks while storing
    // fails, and when another tab stored history lines (`others`): store
    // the answers given since the last store, in the background, and take
    // over those of other tabs. Its failures are not the program's to see;
    // the note tells them.
    function storeChanges(others) {
      if (store.refused) {
        storeChanged();
        return;
      }
      if (historyQueued || (!others && !store.failure && !unstored.length)) return;
      historyQueued = true;
      storeQueue(storeSyncHistory).catch(function () {});
    }

    // The program appended `bytes` to the history in the folder: store them.
    function storeAppend(bytes) {
      unstored.push(bytes.slice());
      storeChanges();
    }

    // What another tab tells of this pupil: a record changed (the history
    // is taken over, another file read anew), or the pupil was removed
    // (true: nothing of it is stored again, see storeForget).
    function storeHeard(message) {
      if (store.pupil !== null && message.removed === store.pupil) {
        storeForget();
        return true;
      }
      if (store.refused || store.pupil === null || message.pupil !== store.pupil) return false;
      if (message.file === texts.history) {
        storeChanges(true);
      } else if (typeof message.file === 'string') {
        storeQueue(function () { return storeLoad([message.file]); }).catch(function () {});
      }
      return false;
    }

    // Resolves once the storage steps under way are done.
    function storeSettled() {
      return storeQueue(function () { return Promise.resolve(); });
    }

    // The names the program gives the history and the results file; the
    // database is opened only once they are known.
    function storeNames(given) {
      texts.history = given.history;
      texts.results = given.results;
    }

    // The texts the program owns: the history's first line (its line end
    // included), and the German reasons for full and refused storage.
    function storeTexts(given) {
      texts.header = given.header;
      texts.reasons = ['', given.full, given.refused];
    }

    store.names = storeNames;
    store.texts = storeTexts;
    store.open = storeOpen;
    store.save = storeSave;
    store.append = storeAppend;
    store.changes = storeChanges;
    store.heard = storeHeard;
    store.settled = storeSettled;
    store.note = storeNote;
    store.list = storeListPupils;
    store.add = storeAddPupil;
    store.remove = storeRemovePupil;
    store.files = storeStoredFiles;
    store.filesAll = storeStoredAll;
    return store;
  }

  return { create: storeCreate };
})();

if (typeof module === 'object' && module.exports) module.exports = zolmStore;
