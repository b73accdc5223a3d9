// The teacher's report in the page (zolm.html?bericht): every pupil of this
// device and the histories the teacher adds from other devices, as one
// class report that zolm-report's own code makes (the program's argument
// --bericht), shown and printed as the page zolm-report --html writes.
//
// - The files go into two class folders of the in-memory file system: each
//   pupil of the device in a folder of its name below "geraet" ("(ohne
//   Namen)" for the pupil without one, which no name can be), each added
//   file below "dateien" in a folder of its own, under its own name when
//   that names its pupil (ZOLM-VERLAUF-Anna.CSV), else as the history or
//   results file of a folder named after the file. The report names and
//   merges the pupils as zolm-report does. Nothing leaves the page.
// - The report is shown in a sandboxed frame that runs no script; names
//   and messages reach this page's own elements as text only.
// - The files added are kept on this device (IndexedDB, database
//   "zolm-bericht", apart from the pupils' own), until the teacher removes
//   them; storage that the browser refuses keeps them for this visit only,
//   and the page says so.
// - "Drucken" prints the report of what the tools show: a title typed (or
//   a file added) just before waits for its report to be made.
// - A pupil's page reaches the report only through a question that names
//   it as the teacher's.
'use strict';

var zolmReport = (function () {
  var NO_NAME = '(ohne Namen)';
  var MOST_BYTES = 16 * 1024 * 1024;  // far more than a school year's history
  var PAUSE_MS = 400;                  // between two downloads, so that none is lost
  var TYPING_MS = 400;                 // a title typed: its report once the typing pauses
  var KEPT = 'zolm-bericht';           // the database of the files added
  var SHARED = { canOwn: true };       // a file of the report's folder keeps the page's bytes

  var asked = new URL(location.href).searchParams.has('bericht');
  var waiter = null;     // the C++ side waiting for the next report: [resolve, folder, title, size]
  var wanted = false;    // a report is to be made once the C++ side waits
  var sheets = false;    // the practice sheets are to be made once it waits
  var device = null;     // [[name, files]] the pupils of this device, once read
  var added = [];        // [[file name, bytes, key]] the files the teacher added (key: stored as)
  var kept = null;       // the open database of the files added, or null when refused
  var making = null;     // the title of the report being made, or null
  var shownTitle = null; // the title of the report the frame shows, once one is shown
  var printing = false;  // "Drucken" waits for the report of what the tools show
  var typing = null;     // the timer of a title being typed
  var notes = [];        // what the page itself tells, beside the report's messages
  var filled = 0;        // the folders of the report being made

  function reportElement(id) {
    return document.getElementById(id);
  }

  // The report page's address: the page's own, without a pupil.
  function reportAddress() {
    var address = new URL(location.href);
    address.searchParams.delete('kind');
    address.searchParams.delete('ueben');
    address.searchParams.delete('runde');
    address.searchParams.set('bericht', '');
    return address.href.replace(/bericht=(&|#|$)/, 'bericht$1');
  }

  // Remove `path` and all below it from the in-memory file system.
  function reportRemove(path) {
    var stat;
    try {
      stat = FS.stat(path);
    } catch (e) {
      return;
    }
    if (FS.isDir(stat.mode)) {
      FS.readdir(path).forEach(function (entry) {
        if (entry !== '.' && entry !== '..') reportRemove(path + '/' + entry);
      });
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  // A folder below `folder` named `name` that does not exist yet: `name`,
  // else with " (2)", " (3)", ... added.
  function reportNewFolder(folder, name) {
    var base = String(name).replace(/[\u0000-\u001f\u007f/]/g, '_') || '_';
    var path = folder + '/' + base;
    for (var n = 2; FS.analyzePath(path).exists; ++n) path = folder + '/' + base + ' (' + n + ')';
    FS.mkdir(path);
    return path;
  }

  // Fill the class folders: the device's pupils in `folder`/geraet, then
  // the added files in `folder`/dateien, each made only when it has any, so
  // that a pupil of the device is spelled as on the device; the number of
  // folders put into them. The files share the bytes the page holds (no
  // copy of a class's histories at every report): the report only reads.
  function reportFill(folder) {
    var count = 0;
    reportRemove(folder);
    FS.mkdir(folder);
    var into = function (name) {
      var path = folder + '/' + name;
      if (!FS.analyzePath(path).exists) FS.mkdir(path);
      ++count;
      return path;
    };
    // The program's names of its files, and of a pupil's downloaded history.
    var names = zolmPage.names();
    var namedHistory = zolmDownloads.namedHistoryPattern();
    device.forEach(function (pupil) {
      var files = pupil[1];
      if (!files.history && !files.results) return;
      var path = reportNewFolder(into('geraet'), pupil[0] === '' ? NO_NAME : pupil[0]);
      if (files.history) FS.writeFile(path + '/' + names.history, files.history, SHARED);
      if (files.results) FS.writeFile(path + '/' + names.results, files.results, SHARED);
    });
    added.forEach(function (file, index) {
      var name = file[0];
      var files = into('dateien');
      if (namedHistory.test(name)) {
        FS.writeFile(reportNewFolder(files, '+' + (index + 1)) + '/' + name, file[1], SHARED);
      } else {
        var own = /\.TXT$/i.test(name) ? names.results : names.history;
        FS.writeFile(reportNewFolder(files, name) + '/' + own, file[1], SHARED);
      }
    });
    return count;
  }

  // Make the report anew once the C++ side waits for it and the device's
  // pupils are read.
  function reportWanted() {
    wanted = true;
    reportNext();
  }

  // Hand the C++ side what is to be made next: the report first, then the
  // practice sheets (2) of the same folders.
  function reportNext() {
    if (!waiter || device === null || !(wanted || sheets)) return;
    var w = waiter;
    waiter = null;
    if (!wanted) {
      sheets = false;
      filled = reportFill(w[1]);
      stringToUTF8(reportTitle(), w[2], w[3]);
      w[0](2);
      return;
    }
    wanted = false;
    reportElement('report-status').textContent = 'Der Bericht wird erstellt \u2026';
    filled = reportFill(w[1]);
    making = reportTitle();
    stringToUTF8(making, w[2], w[3]);
    w[0](1);
  }

  function reportTitle() {
    return reportElement('report-title').value;
  }

  // The title typed: a report with it, unless it is the one made or shown.
  function reportTitleChanged() {
    clearTimeout(typing);
    typing = null;
    if (reportTitle() !== (making !== null ? making : shownTitle)) reportWanted();
  }

  // Print the report of what the tools show, once it is made.
  function reportPrint() {
    if (reportElement('report-print').disabled) return;
    printing = true;
    reportTitleChanged();
    reportPrintWhenShown();
  }

  function reportPrintWhenShown() {
    if (!printing || wanted || making !== null || shownTitle !== reportTitle()) return;
    printing = false;
    if (!reportElement('report-print').disabled) reportElement('report-frame').contentWindow.print();
  }

  // "Übungsblatt drucken": the sheets of the pupils the report shows,
  // printed from a frame of their own once made.
  function reportSheets() {
    sheets = true;
    reportNext();
  }

  function reportSheetsShow(html) {
    var frame = reportElement('report-sheets');
    if (!frame) {
      var made = reportElement('report-sheets-frame');
      frame = made.content.firstElementChild;
      made.replaceWith(frame);
    }
    frame.onload = function () {
      frame.onload = null;
      performance.mark('zolm-sheets-shown');
      if (html !== '') frame.contentWindow.print();
    };
    frame.srcdoc = html;
  }

  // Show the lines of `messages` and the page's own notes, as text.
  function reportShowNotes(messages) {
    var list = reportElement('report-notes');
    list.textContent = '';
    notes.concat(messages.split('\n')).forEach(function (line) {
      if (!line) return;
      var item = document.createElement('li');
      item.textContent = line;
      list.appendChild(item);
    });
  }

  // `html` as the document of `frame`, parsed at once: a srcdoc would
  // take the frame through a navigation first, which for a class's report
  // takes several times as long as the parsing.
  function reportWriteFrame(frame, html) {
    var doc = frame.contentDocument;
    doc.open();
    doc.write(html);
    doc.close();
  }

  // The report made: shown in the frame, ready to print.
  function reportShow(html, messages) {
    var frame = reportElement('report-frame');
    var count = device.filter(function (p) { return p[1].history || p[1].results; }).length;
    // An empty class folder is no fault of the teacher's: the page says so.
    reportShowNotes(filled ? messages : '');
    reportElement('report-empty').hidden = html !== '';
    reportElement('report-print').disabled = html === '';
    reportElement('report-sheets-print').disabled = html === '';
    frame.hidden = html === '';
    shownTitle = making;
    making = null;
    reportWriteFrame(frame, html);
    reportElement('report-status').textContent =
      (count === 0 ? 'Kein Kind' : count === 1 ? '1 Kind' : count + ' Kinder') +
      ' auf diesem Gerät' + (added.length ? ', ' + added.length +
      (added.length === 1 ? ' Datei' : ' Dateien') + ' hinzugefügt' : '');
    performance.mark('zolm-report-shown');
    reportPrintWhenShown();
  }

  // Take the files the teacher chose or dropped; then the report anew.
  function reportAdd(files) {
    var reads = Array.prototype.map.call(files, function (file) {
      if (file.size > MOST_BYTES) {
        notes.push(file.name + ': nicht gelesen, die Datei ist zu groß für einen Verlauf');
        return Promise.resolve(null);
      }
      return file.arrayBuffer().then(function (buffer) {
        return [file.name, new Uint8Array(buffer)];
      }, function () {
        notes.push(file.name + ': kann nicht gelesen werden');
        return null;
      });
    });
    // In the order chosen, however the reads end.
    return Promise.all(reads).then(function (read) {
      return reportKeep(read.filter(function (file) { return file; }));
    }).then(function (files) {
      added = added.concat(files);
      reportShowAdded();
      reportWanted();
    });
  }

  // Run `work(store)` in one transaction of the files added; resolves to
  // the outcome it fills once done, rejects when the browser refuses.
  function reportKept(mode, work) {
    if (!kept) return Promise.reject(new Error('not kept'));
    return new Promise(function (resolve, reject) {
      var outcome = {};
      var transaction = kept.transaction('dateien', mode);
      work(transaction.objectStore('dateien'), outcome);
      transaction.oncomplete = function () { resolve(outcome); };
      transaction.onerror = transaction.onabort = function () { reject(transaction.error); };
    });
  }

  // Open the database of the files added (none when the browser refuses it).
  function reportOpenKept() {
    return new Promise(function (resolve) {
      var request;
      try {
        request = indexedDB.open(KEPT, 1);
      } catch (e) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = function () {
        request.result.createObjectStore('dateien', { autoIncrement: true });
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (event) {
        event.preventDefault();
        resolve(null);
      };
      request.onblocked = function () { resolve(null); };
    }).then(function (db) {
      kept = db;
    });
  }

  // The files added on an earlier visit, in the order added.
  function reportReadKept() {
    return reportKept('readonly', function (store, outcome) {
      outcome.files = [];
      store.openCursor().onsuccess = function (event) {
        var cursor = event.target.result;
        if (!cursor) return;
        var value = cursor.value;
        if (value && typeof value.name === 'string' && value.bytes instanceof ArrayBuffer) {
          outcome.files.push([value.name, new Uint8Array(value.bytes), cursor.key]);
        }
        cursor.continue();
      };
    }).then(function (outcome) { return outcome.files; }, function () {
      kept = null;
      return [];
    });
  }

  // Store `files` ([name, bytes]) as files added; resolves to them with
  // their keys, or without when the browser refuses (kept for this visit).
  function reportKeep(files) {
    return reportKept('readwrite', function (store, outcome) {
      outcome.files = files.map(function (file) {
        var entry = [file[0], file[1], null];
        store.add({ name: file[0], bytes: file[1].slice().buffer }).onsuccess = function (event) {
          entry[2] = event.target.result;
        };
        return entry;
      });
    }).then(function (outcome) { return outcome.files; }, function () {
      kept = null;
      return files.map(function (file) { return [file[0], file[1], null]; });
    });
  }

  // Remove the file added `file` from the report and from this device.
  function reportForget(file) {
    var gone = file[2] === null ? Promise.resolve() : reportKept('readwrite', function (store) {
      store.delete(file[2]);
    });
    return gone.then(function () {
      added = added.filter(function (other) { return other !== file; });
      reportShowAdded();
      reportWanted();
    }, function () {
      reportElement('report-status').textContent =
        file[0] + ' kann nicht entfernt werden: der Browser lässt die Seite nichts ändern.';
    });
  }

  // List the files added, each with its button to remove it, and say
  // whether they are kept.
  function reportShowAdded() {
    var list = reportElement('report-added');
    list.textContent = '';
    added.forEach(function (file) {
      var item = document.createElement('li');
      item.appendChild(document.createTextNode(file[0]));
      var remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Entfernen';
      remove.setAttribute('aria-label', file[0] + ' entfernen');
      remove.addEventListener('click', function () { reportForget(file); });
      item.appendChild(remove);
      list.appendChild(item);
    });
    reportElement('report-kept').textContent = !added.length ?
      'Noch keine Datei hinzugefügt.' : kept ?
      'Hinzugefügte Dateien bleiben auf diesem Gerät gespeichert, bis sie hier entfernt werden:' :
      'Dieser Browser speichert die hinzugefügten Dateien nicht: beim nächsten Öffnen des ' +
      'Berichts sind sie nicht mehr da.';
  }

  // Offer the history of every pupil of this device, one after another.
  function reportDownloadAll() {
    var storage = zolmPage.storage;
    var left = device.filter(function (p) { return storage.offers(p[1], 'history'); });
    var next = function () {
      var pupil = left.shift();
      if (!pupil) return;
      storage.offer(pupil[1], 'history', pupil[0]);
      setTimeout(next, PAUSE_MS);
    };
    next();
  }

  // Per pupil of the device, the rows its practice rounds are narrowed to.
  function reportShowRows() {
    var list = reportElement('report-rows-list');
    list.textContent = '';
    device.forEach(function (pupil) {
      var name = pupil[0];
      var item = document.createElement('li');
      var label = document.createElement('label');
      label.textContent = zolmPupils.label(name) + ': ';
      var input = document.createElement('input');
      input.value = zolmPage.practice.rows(name);
      input.autocomplete = 'off';
      input.placeholder = 'alle';
      input.addEventListener('change', function () {
        var kept = zolmPage.practice.setRows(name, input.value);
        input.setCustomValidity(kept ? '' : 'Reihen von 2 bis 9, etwa 6-9 oder 2,5,9');
        reportElement('report-status').textContent = kept ?
          (input.value.trim() ? zolmPupils.label(name) + ' übt nur die Reihen ' + zolmPage.practice.rows(name) + '.' :
            zolmPupils.label(name) + ' übt alle Reihen.') :
          'Das sind keine Reihen von 2 bis 9 (etwa 6-9 oder 2,5,9), oder dieser Browser speichert sie nicht.';
      });
      label.appendChild(input);
      item.appendChild(label);
      list.appendChild(item);
    });
    reportElement('report-rows').hidden = device.length === 0;
  }

  // Read the device's pupils and their files.
  function reportReadDevice() {
    var storage = zolmPage.storage;
    var stored = storage.filesAll();
    return storage.list().then(function (names) {
      return stored.then(function (all) {
        return names.map(function (name) {
          return [name, all.get(name) || { results: null, history: null }];
        });
      });
    }).catch(function () {
      notes.push('Die Seite kann die Dateien dieses Geräts nicht lesen.');
      return [];
    }).then(function (pupils) {
      device = pupils;
      reportShowRows();
      reportElement('report-downloads').disabled = !pupils.some(function (p) {
        return storage.offers(p[1], 'history');
      });
    });
  }

  function reportStart() {
    var frames = reportElement('report-frames');
    frames.replaceWith(frames.content);
    document.body.classList.add('report');
    document.title = 'Bericht \u2013 ZOLM';
    reportElement('report-files').addEventListener('change', function (event) {
      reportAdd(event.target.files).then(function () { event.target.value = ''; });
    });
    reportElement('report-add').addEventListener('click', function () {
      reportElement('report-files').click();
    });
    var title = reportElement('report-title');
    title.addEventListener('change', reportTitleChanged);
    title.addEventListener('input', function () {
      clearTimeout(typing);
      typing = setTimeout(reportTitleChanged, TYPING_MS);
    });
    reportElement('report-print').addEventListener('click', reportPrint);
    reportElement('report-sheets-print').addEventListener('click', reportSheets);
    reportElement('report-downloads').addEventListener('click', reportDownloadAll);
    var practice = reportElement('report-practice');
    practice.checked = zolmPage.practice.on();
    practice.addEventListener('change', function () {
      if (!zolmPage.practice.set(practice.checked)) {
        practice.checked = zolmPage.practice.on();
        reportElement('report-status').textContent =
          'Dieser Browser speichert die Einstellung nicht.';
      }
    });
    reportElement('report-back').addEventListener('click', function () {
      var address = new URL(zolmPage.chooserAddress());
      address.searchParams.delete('bericht');
      location.assign(address.href);
    });
    // Ctrl+P prints the report, not the tools around it.
    window.addEventListener('keydown', function (event) {
      if ((event.ctrlKey || event.metaKey) && (event.key === 'p' || event.key === 'P') &&
          !reportElement('report-print').disabled) {
        event.preventDefault();
        reportPrint();
      }
    });
    // Files dropped anywhere on the page are added, never opened.
    var dropping = function (on) { document.body.classList.toggle('dropping', on); };
    document.addEventListener('dragover', function (event) {
      event.preventDefault();
      dropping(true);
    });
    document.addEventListener('dragleave', function () { dropping(false); });
    document.addEventListener('drop', function (event) {
      event.preventDefault();
      dropping(false);
      if (event.dataTransfer && event.dataTransfer.files.length) reportAdd(event.dataTransfer.files);
    });
    var keptFiles = reportOpenKept().then(reportReadKept).then(function (files) {
      added = files.concat(added);
      reportShowAdded();
    });
    Promise.all([reportReadDevice(), keptFiles]).then(reportWanted);
  }

  // The way to the report from a pupil's page and from "Wer übt?".
  function reportButtons() {
    var bar = reportElement('show-report');
    var ask = reportElement('report-ask');
    // While the question is up, the page behind it takes no focus.
    var behind = function (on) {
      ['main', 'bar'].forEach(function (id) { reportElement(id).inert = on; });
    };
    var close = function () {
      ask.hidden = true;
      behind(false);
      reportElement('screen').focus();
    };
    bar.addEventListener('mousedown', function (event) { event.preventDefault(); });
    bar.addEventListener('click', function () {
      behind(true);
      ask.hidden = false;
      reportElement('report-ask-cancel').focus();
    });
    reportElement('report-ask-cancel').addEventListener('click', close);
    reportElement('report-ask-open').addEventListener('click', function () {
      zolmPage.leave(reportAddress());
    });
    // Escape closes the question; no key pressed in it reaches the program.
    ask.addEventListener('keydown', function (event) {
      event.stopPropagation();
      if (event.key === 'Escape') close();
    });
    reportElement('pupils-report').addEventListener('click', function () {
      location.assign(reportAddress());
    });
  }

  Module.zolmReportWait = function (folder, title, size) {
    return new Promise(function (resolve) {
      waiter = [resolve, folder, title, size];
      reportNext();
    });
  };
  Module.zolmReportShow = reportShow;
  Module.zolmSheetsShow = reportSheetsShow;
  if (asked) Module.arguments = ['--bericht'];

  var start = function () {
    reportButtons();
    if (asked) reportStart();
  };
  // The script stands at the end of the page's body: every element is there.
  start();
  return { address: reportAddress };
})();
