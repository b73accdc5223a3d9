// The keys the program gets: the keyboard's and the touch keys'.
//
// - Keys go into one queue in typing order; a program waiting for a key
//   holds `keyWaiter` and runs again when the next key arrives, so a
//   waiting program costs nothing.
// - Until the page hands the keys over (`take`), they are the page's, for
//   typing a name; once the program has ended (`end`), they are the
//   browser's again.
// - When the page is hidden or goes, the program is asked, as if by a key
//   of its own that is no key, to store the run under way; once until the
//   next key.
// - A key the program takes never reaches the browser (F5 does not
//   reload); keys with Ctrl, Alt or Cmd stay the browser's, and so does
//   Tab, which moves the focus to the page's buttons and back. A key
//   pressed while a button or field of the page has the focus is its own.
'use strict';

var zolmKeys = (function () {
  // Scan codes of the extended keys, by the browser's key name.
  // A phone held upright, where "Bitte das Gerät quer halten." covers the
  // screen (as the page's style says) and the touch keys rest.
  var UPRIGHT_PHONE = '(orientation: portrait) and (max-width: 599px) and (pointer: coarse)';
  var SCAN_CODES = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68
  };
  var EXTENDED = 256;
  var KEY_NAMES = { '\u232b': 'Rücktaste', '\u2191': 'Pfeil hoch' };  // for screen readers

  var touchKeys = null;
  var keys = [];
  var keyWaiter = null;
  var taking = false;      // the keys are the program's
  var ended = false;
  var storeRunCode = -1;   // the program's code for "store the run under way"
  var storeRunAsked = false;  // asked since the last key

  // The key code the program gets for a key event (a character code, or
  // 256 plus a scan code), or -1 for a key that is not the program's.
  function keysCode(event) {
    if (event.isComposing) return -1;
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return -1;
    switch (event.key) {
      case 'Enter': return 13;
      case 'Backspace': return 8;
      case 'Escape': return 27;
      case 'Tab': return -1;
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
  function keysKey(code) {
    if (ended) return;
    storeRunAsked = code === storeRunCode;
    if (keyWaiter) {
      var waiter = keyWaiter;
      keyWaiter = null;
      waiter(code);
    } else {
      keys.push(code);
    }
  }

  function keysOnKeyDown(event) {
    if (!taking) return;
    var at = document.activeElement;
    if (at && at.id !== 'screen' && at !== document.body && at !== document.documentElement) return;
    var code = keysCode(event);
    if (code < 0 || ended) return;
    event.preventDefault();
    touchKeys.hidden = true;  // there is a keyboard
    keysKey(code);
  }

  // The touch keys, for a device without a keyboard: every key the
  // program takes.
  function keysSetUpTouch() {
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
        if (!touchKeys.inert) keysKey(label[1]);
      });
      touchKeys.appendChild(button);
    });
    touchKeys.hidden = !window.matchMedia('(pointer: coarse)').matches;
    var upright = window.matchMedia(UPRIGHT_PHONE);
    var rest = function () { touchKeys.inert = upright.matches; };
    upright.addListener(rest);
    rest();
  }

  // Take the keyboard's keys and offer touch keys in the element `keysAt`.
  function keysStart(keysAt) {
    touchKeys = keysAt;
    keysSetUpTouch();
    window.addEventListener('keydown', keysOnKeyDown);
  }

  // Ask the program to store the run under way: at once when it waits for
  // a key, else at its next wait.
  function keysStoreRun() {
    if (!taking || ended || storeRunAsked || storeRunCode < 0) return;
    keysKey(storeRunCode);
  }

  return {
    start: keysStart,
    storeRun: keysStoreRun,
    storeRunCode: function (code) { storeRunCode = code; },
    take: function () { taking = true; },
    waiting: function () { return keys.length ? keys.shift() : -1; },
    next: function () {
      return new Promise(function (resolve) { keyWaiter = resolve; });
    },
    end: function () {
      ended = true;
      keys = [];
    }
  };
})();
