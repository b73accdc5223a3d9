// The pupils of a shared device: the rules for their names, and the page's
// first screen, "Wer übt?", that chooses one, adds names and removes a
// pupil after the downloads have been offered.
//
// - A name is what the teacher or pupil types: letters of any script
//   (umlauts as one character or as a letter and its mark, the same name
//   either way), digits, and single blanks, hyphens or apostrophes between
//   them, with at least one letter or digit that is not a mark; nothing
//   that a file name or a page could take for something else. Two names
//   that differ only in upper and lower case (ß and SS too) or in how
//   their marks are written are one pupil, spelled as first added: the
//   program's own fold decides, the one zolm-report merges pupils by.
// - Names reach the page as text nodes only (textContent), never as HTML.
// - The pupil without a name ('') holds the files stored before pupils had
//   names; it is offered only while it has any.
// - By keyboard: the pupils are one stop of Tab (the one last focused); the
//   arrow keys move between them, Arrow Down to a pupil's "Entfernen" and
//   Arrow Up back, so that Tab and Shift+Tab never land on "Entfernen". The
//   page behind "Wer übt?" (and "Wer übt?" behind the question before a
//   removal) takes no focus.
'use strict';

var zolmPupils = (function () {
  var NAME_LENGTH = 30;
  var NAME_PATTERN = new RegExp(
    "^[\\p{L}\\p{M}\\p{Nd}]+(?:[ '\\u2019-][\\p{L}\\p{M}\\p{Nd}]+)*$", 'u');
  var SHOWS = /[\p{L}\p{Nd}]/u;
  var NO_NAME = 'ohne Namen';

  // `text` as a pupil's name (composed, blanks single), or null when it
  // cannot be one.
  function pupilsCleanName(text) {
    var name = String(text).normalize('NFC').replace(/\s+/g, ' ').trim();
    if (!name || name.length > NAME_LENGTH || !NAME_PATTERN.test(name) || !SHOWS.test(name))
      return null;
    return name;
  }

  // The key under which names are one pupil, from the program (name_fold).
  function pupilsFold(name) {
    var size = lengthBytesUTF8(name) + 1;
    var at = _web_name_buffer(size);
    stringToUTF8(name, at, size);
    return UTF8ToString(_web_name_fold());
  }

  // The spelling of `name` among `known`, or `name` for a new pupil.
  function pupilsSameAs(name, known) {
    for (var i = 0; i < known.length; ++i) {
      if (pupilsFold(known[i]) === pupilsFold(name)) return known[i];
    }
    return name;
  }

  // How a pupil is shown outside the grid.
  function pupilsLabel(name) {
    return name === '' ? NO_NAME : name;
  }

  function pupilsElement(tag, text, className) {
    var element = document.createElement(tag);
    if (text) element.textContent = text;
    if (className) element.className = className;
    return element;
  }

  // Show "Wer übt?" until a pupil is chosen; resolves to the name.
  // `storage` lists, adds, reads and removes pupils (page.js); `known` is
  // the list as read at the start, or null when the storage is refused;
  // `refusedName` the name from the address that is none.
  function pupilsChoose(storage, known, refusedName) {
    var screen = document.getElementById('pupils');
    var list = document.getElementById('pupil-list');
    var note = document.getElementById('pupils-note');
    var form = document.getElementById('pupil-add');
    var input = document.getElementById('pupil-name');
    var names = known || [];
    var current = 0;   // the pupil that Tab reaches

    return new Promise(function (resolve) {
      function show() {
        list.textContent = '';
        current = Math.max(0, Math.min(current, names.length - 1));
        names.forEach(function (name, i) {
          var item = pupilsElement('li');
          var choose = pupilsElement('button', pupilsLabel(name), 'pupil');
          choose.type = 'button';
          choose.tabIndex = i === current ? 0 : -1;
          choose.setAttribute('aria-describedby', 'pupils-keys');
          if (name === '') choose.classList.add('no-name');
          choose.addEventListener('click', function () { done(name); });
          var remove = pupilsElement('button', 'Entfernen', 'remove');
          remove.type = 'button';
          remove.tabIndex = -1;
          remove.setAttribute('aria-label', pupilsLabel(name) + ' entfernen');
          remove.addEventListener('click', function () {
            pupilsAskRemove(storage, name, refresh, function () { focusPupil(i, 0); });
          });
          item.appendChild(choose);
          item.appendChild(remove);
          list.appendChild(item);
        });
      }
      // Focus pupil `i`'s button (`which` 0) or its "Entfernen" (1); the
      // pupil becomes the one Tab reaches.
      function focusPupil(i, which) {
        var items = list.children;
        if (!items.length) {
          input.focus();
          return;
        }
        i = Math.max(0, Math.min(i, items.length - 1));
        items[current].firstChild.tabIndex = -1;
        current = i;
        items[i].firstChild.tabIndex = 0;
        items[i].children[which].focus();
      }
      list.addEventListener('keydown', function (event) {
        var item = event.target.parentNode;
        var i = Array.prototype.indexOf.call(list.children, item);
        if (i < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
        var which = event.target === item.firstChild ? 0 : 1;
        var to = { ArrowLeft: [i - 1, which], ArrowRight: [i + 1, which], Home: [0, which],
                   End: [list.children.length - 1, which], ArrowDown: [i, 1], ArrowUp: [i, 0] };
        if (!Object.prototype.hasOwnProperty.call(to, event.key)) return;
        event.preventDefault();
        focusPupil(to[event.key][0], to[event.key][1]);
      });
      function refresh() {
        return storage.list().then(function (got) {
          var focused = list.contains(document.activeElement);
          names = got;
          show();
          if (focused || document.activeElement === document.body) focusPupil(current, 0);
        }, function () {});
      }
      function done(name) {
        screen.hidden = true;
        pupilsInert(false);
        storage.onListChanged = null;
        resolve(name);
      }
      form.addEventListener('submit', function (event) {
        event.preventDefault();
        var name = pupilsCleanName(input.value);
        if (name === null) {
          note.textContent = input.value.trim() ?
            'Dieser Name geht nicht: nur Buchstaben, Ziffern, Leerzeichen, - und \'.' :
            'Bitte einen Namen eingeben.';
          return;
        }
        name = pupilsSameAs(name, names);
        input.value = '';
        if (names.indexOf(name) >= 0) {
          note.textContent = name + ' gibt es schon.';
          return;
        }
        note.textContent = '';
        // Storage that takes no name still lets the pupil practise.
        storage.add(name).then(refresh, function () { done(name); });
      });
      storage.onListChanged = refresh;
      if (refusedName !== undefined) {
        note.textContent = 'Der Name in der Adresse geht nicht: ' + refusedName;
      }
      show();
      pupilsInert(true);
      screen.hidden = false;
      focusPupil(0, 0);
    });
  }

  // While "Wer übt?" is up, the page behind it takes no focus.
  function pupilsInert(on) {
    ['main', 'bar'].forEach(function (id) { document.getElementById(id).inert = on; });
  }

  // Ask before removing pupil `name`, offering the downloads of its files
  // first; `removed` runs once it is gone, `kept` when the removal is
  // called off.
  function pupilsAskRemove(storage, name, removed, kept) {
    var dialog = document.getElementById('remove-dialog');
    var label = pupilsLabel(name);
    document.getElementById('remove-title').textContent = label + ' entfernen?';
    document.getElementById('remove-text').textContent =
      'Alles, was von ' + label + ' auf diesem Gerät gespeichert ist, wird gelöscht: ' +
      'ZOLM.TXT und der Verlauf. Vorher herunterladen:';
    var buttons = dialog.querySelectorAll('[data-download]');
    storage.files(name).then(function (files) {
      Array.prototype.forEach.call(buttons, function (button) {
        button.disabled = !storage.offers(files, button.dataset.download);
        button.onclick = function () { storage.offer(files, button.dataset.download, name); };
      });
      var chooser = document.getElementById('pupils');
      var close = function () {
        dialog.hidden = true;
        chooser.inert = false;
        dialog.onkeydown = null;
      };
      var cancel = function () {
        close();
        kept();
      };
      document.getElementById('remove-cancel').onclick = cancel;
      dialog.onkeydown = function (event) {
        if (event.key === 'Escape') cancel();
      };
      document.getElementById('remove-confirm').onclick = function () {
        storage.remove(name).then(function () {
          close();
          removed();
        }, cancel);
      };
      chooser.inert = true;
      dialog.hidden = false;
      document.getElementById('remove-cancel').focus();
    }, function () {});
  }

  return {
    cleanName: pupilsCleanName,
    sameAs: pupilsSameAs,
    label: pupilsLabel,
    choose: pupilsChoose
  };
})();
