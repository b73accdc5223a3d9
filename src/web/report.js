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
'use strict';

var zolmReport = (function () {
  var HISTORY = 'ZOLM-VERLAUF.CSV';
  var RESULTS = 'ZOLM.TXT';
  var NO_NAME = '(ohne Namen)';
  var MOST_BYTES = 16 * 1024 * 1024;  // far more than a school year's history
  var NAMED_HISTORY = /^ZOLM-VERLAUF-(.+?)(?: \(\d+\))?\.CSV$/i;
  var PAUSE_MS = 400;                  // between two downloads, so that none is lost

  var asked = new URL(location.href).searchParams.has('bericht');
  var waiter = null;     // the C++ side waiting for the next report: [resolve, folder, title, size]
  var wanted = false;    // a report is to be made once the C++ side waits
  var device = null;     // [[name, files]] the pupils of this device, once read
  var added = [];        // [[file name, bytes]] the files the teacher added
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
  // folders put into them.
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
    device.forEach(function (pupil) {
      var files = pupil[1];
      if (!files.history && !files.results) return;
      var path = reportNewFolder(into('geraet'), pupil[0] === '' ? NO_NAME : pupil[0]);
      if (files.history) FS.writeFile(path + '/' + HISTORY, files.history);
      if (files.results) FS.writeFile(path + '/' + RESULTS, files.results);
    });
    added.forEach(function (file, index) {
      var name = file[0];
      var files = into('dateien');
      if (NAMED_HISTORY.test(name)) {
        FS.writeFile(reportNewFolder(files, '+' + (index + 1)) + '/' + name, file[1]);
      } else {
        var own = /\.TXT$/i.test(name) ? RESULTS : HISTORY;
        FS.writeFile(reportNewFolder(files, name) + '/' + own, file[1]);
      }
    });
    return count;
  }

  // Make the report anew once the C++ side waits for it and the device's
  // pupils are read.
  function reportWanted() {
    wanted = true;
    if (!waiter || device === null) return;
    var w = waiter;
    waiter = null;
    wanted = false;
    reportElement('report-status').textContent = 'Der Bericht wird erstellt \u2026';
    filled = reportFill(w[1]);
    stringToUTF8(reportElement('report-title').value, w[2], w[3]);
    w[0](1);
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

  // The report made: shown in the frame, ready to print.
  function reportShow(html, messages) {
    var frame = reportElement('report-frame');
    var count = device.filter(function (p) { return p[1].history || p[1].results; }).length;
    // An empty class folder is no fault of the teacher's: the page says so.
    reportShowNotes(filled ? messages : '');
    reportElement('report-empty').hidden = html !== '';
    reportElement('report-print').disabled = html === '';
    frame.hidden = html === '';
    frame.onload = function () {
      reportElement('report-status').textContent =
        (count === 0 ? 'Kein Kind' : count === 1 ? '1 Kind' : count + ' Kinder') +
        ' auf diesem Gerät' + (added.length ? ', ' + added.length +
        (added.length === 1 ? ' Datei' : ' Dateien') + ' hinzugefügt' : '');
      performance.mark('zolm-report-shown');
    };
    frame.srcdoc = html;
    if (html === '') frame.onload();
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
      read.forEach(function (file) { if (file) added.push(file); });
      reportWanted();
    });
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

  // Read the device's pupils and their files.
  function reportReadDevice() {
    var storage = zolmPage.storage;
    return storage.list().then(function (names) {
      return Promise.all(names.map(function (name) {
        return storage.files(name).then(function (files) { return [name, files]; });
      }));
    }).catch(function () {
      notes.push('Die Seite kann die Dateien dieses Geräts nicht lesen.');
      return [];
    }).then(function (pupils) {
      device = pupils;
      reportElement('report-downloads').disabled = !pupils.some(function (p) {
        return storage.offers(p[1], 'history');
      });
    });
  }

  function reportStart() {
    document.body.classList.add('report');
    document.title = 'Bericht \u2013 ZOLM';
    reportElement('report-files').addEventListener('change', function (event) {
      reportAdd(event.target.files).then(function () { event.target.value = ''; });
    });
    reportElement('report-title').addEventListener('change', reportWanted);
    reportElement('report-print').addEventListener('click', function () {
      reportElement('report-frame').contentWindow.print();
    });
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
        reportElement('report-frame').contentWindow.print();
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
    reportReadDevice().then(reportWanted);
  }

  // The way to the report from a pupil's page and from "Wer übt?".
  function reportButtons() {
    var bar = reportElement('show-report');
    bar.addEventListener('mousedown', function (event) { event.preventDefault(); });
    bar.addEventListener('click', function () { zolmPage.leave(reportAddress()); });
    reportElement('pupils-report').addEventListener('click', function () {
      location.assign(reportAddress());
    });
  }

  Module.zolmReportWait = function (folder, title, size) {
    return new Promise(function (resolve) {
      waiter = [resolve, folder, title, size];
      if (wanted) reportWanted();
    });
  };
  Module.zolmReportShow = reportShow;
  if (asked) Module.arguments = ['--bericht'];

  var start = function () {
    reportButtons();
    if (asked) reportStart();
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
  return { address: reportAddress };
})();
