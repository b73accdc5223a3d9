// The downloads the page offers: a pupil's results file as it is, the
// results file readable in any viewer, and the history, each saved under
// a name that says whose it is. The bytes are the stored ones; the page
// changes none of them but the readable copy's.
'use strict';

var zolmDownloads = (function () {
  // The downloads by the id of their button.
  var BUTTONS = { 'download-results': 'results', 'download-text': 'text',
                  'download-history': 'history' };
  var READABLE = 'ZOLM-UTF8.TXT';
  var UTF8_MARK = [0xef, 0xbb, 0xbf];  // tells Windows and browsers the file's encoding
  // The names the program gives the files: the history, the results file,
  // and a pupil's downloaded history (`*` the pupil's name).
  var names = { history: '', results: '', namedHistory: '' };

  // Code page 437 text as UTF-8, each byte as the character it shows in
  // `glyphs`; line ends and other control bytes stay as they are.
  function downloadsReadable(bytes, glyphs) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) {
      var b = bytes[i];
      text += String.fromCodePoint(b < 0x20 || b === 0x7f ? b : glyphs[b]);
    }
    var utf8 = new TextEncoder().encode(text);
    var marked = new Uint8Array(UTF8_MARK.length + utf8.length);
    marked.set(UTF8_MARK);
    marked.set(utf8, UTF8_MARK.length);
    return marked;
  }

  // The file name of download `kind` of pupil `name`.
  function downloadsName(kind, name) {
    if (kind === 'history') {
      return name ? names.namedHistory.replace('*', function () { return name; }) : names.history;
    }
    return kind === 'text' ? READABLE : names.results;
  }

  // Whether `files` (results and history: their bytes or null) have what
  // download `kind` gives.
  function downloadsOffers(files, kind) {
    return (kind === 'history' ? files.history : files.results) !== null;
  }

  // A pupil's downloaded history by its name, also as a browser's second
  // copy of it ("ZOLM-VERLAUF-Anna (1).CSV"), in any case of its letters.
  function downloadsNamedHistoryPattern() {
    var parts = names.namedHistory.split('*').map(function (part) {
      return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    });
    return new RegExp('^' + parts[0] + '(.+?)(?: \\(\\d+\\))?' + parts[1] + '$', 'i');
  }

  // Offer download `kind` of pupil `name`'s `files`.
  function downloadsOffer(files, kind, name) {
    if (!downloadsOffers(files, kind)) return;
    var bytes = kind === 'history' ? files.history :
      kind === 'text' ? downloadsReadable(files.results, zolmDraw.glyphs()) : files.results;
    var blob = new Blob([bytes], { type: 'application/octet-stream' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = downloadsName(kind, name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }

  // A download button is there to press when its file is (`files`: the
  // pupil's, or null before a pupil is chosen).
  function downloadsUpdate(files) {
    Object.keys(BUTTONS).forEach(function (id) {
      document.getElementById(id).disabled = !files || !downloadsOffers(files, BUTTONS[id]);
    });
  }

  return {
    BUTTONS: BUTTONS,
    names: function (given) { names = given; },
    name: downloadsName,
    namedHistoryPattern: downloadsNamedHistoryPattern,
    offers: downloadsOffers,
    offer: downloadsOffer,
    update: downloadsUpdate
  };
})();
