// Hooks for the browser tests, linked into zolm-test.html only: a clock
// the test sets, the grid at every key wait, the files, and storage that
// fails on demand. The page itself never looks at them.
//
// - zolmTest.clock: null for the browser's clock, else [year, month, day,
//   hour, minute, second, hundredths].
// - zolmTest.screens[i]: the grid at key wait i, as hex (character,
//   foreground, background per cell); zolmTest.waits is their count.
// - zolmTest.ended: null while the program runs, then its exit status,
//   report and last grid.
// - zolmTest.opened: the storage has been opened and its files are in the
//   folder (the first screen is shown before).
// - The page's address may end in #clock=Y,M,D,h,m,s,hh (the clock from
//   the start) and &storage-refused (IndexedDB refuses the page, from
//   test_storage.js, which runs before the page's own scripts).
'use strict';

var zolmTest = (function () {
  var test = { clock: null, screens: [], waits: 0, ended: null, presentedAt: [], opened: false };
  var present = Module.zolmPresent;
  var storageOpen = Module.zolmStorageOpen;
  var localTime = Module.zolmLocalTime;
  var end = Module.zolmEnd;
  var hex = [];
  for (var b = 0; b < 256; ++b) hex.push((b < 16 ? '0' : '') + b.toString(16));

  // The grid at `at` as hex.
  function testCells(at) {
    var text = '';
    for (var i = 0; i < 6000; ++i) text += hex[HEAPU8[at + i]];
    return text;
  }

  Module.zolmStorageOpen = function (folder) {
    return storageOpen(folder).then(function (opened) {
      test.opened = true;
      return opened;
    }, function (why) {
      test.opened = true;
      throw why;
    });
  };
  Module.zolmPresent = function (at) {
    present(at);
    test.screens.push(testCells(at));
    test.presentedAt.push(performance.now());
    test.waits += 1;
  };
  Module.zolmLocalTime = function (at) {
    if (test.clock) {
      HEAP32.set(test.clock, at);
    } else {
      localTime(at);
    }
  };
  Module.zolmEnd = function (status, report, at) {
    end(status, report, at);
    test.ended = { status: status, report: report, screen: at ? testCells(at) : null };
  };

  // The bytes of `name` in the storage folder as hex, or null.
  test.file = function (name) {
    try {
      var bytes = FS.readFile('/zolm/' + name);
      var text = '';
      for (var i = 0; i < bytes.length; ++i) text += hex[bytes[i]];
      return text;
    } catch (e) {
      return null;
    }
  };
  // From now on every write to the storage fails with the browser's
  // error `name` (QuotaExceededError, InvalidStateError), or not (null).
  test.failStorage = function (name) {
    var put = test.realPut || IDBObjectStore.prototype.put;
    test.realPut = put;
    IDBObjectStore.prototype.put = name === null ? put : function () {
      throw new DOMException('refused by the test', name);
    };
  };
  var options = location.hash.substring(1).split('&');
  options.forEach(function (option) {
    if (option.indexOf('clock=') === 0) test.clock = option.substring(6).split(',').map(Number);
  });
  return test;
})();
