// The grid's meaning as the page's text, for screen readers: the page
// draws the grid on a canvas, which they cannot read.
//
// - Every grid row becomes one line of text in a polite live region, so
//   that a row that changes is announced when it changes (the menu's
//   choices, the task, the answer, "richtig" or "falsch; richtig ist: 42",
//   the summary) and a row that stays is not read again.
// - Lines and boxes are drawn with box-drawing and block characters; they
//   separate the parts of a row and are not read. Words in another colour
//   after a gap of two blanks or more are a part of their own (a message
//   written over what is left of the status bar), unless they are the
//   value after a label's colon. Two rows whose upright
//   lines stand in the same columns are a table (the status bar under
//   the drill): read column by column, in a part of its own that is not
//   announced at every change, but can be read.
// - The signs are spoken as words: "6 x 7" and "2x2" as "mal", "24 : 6"
//   as "durch" (a time such as 10:00:00 stays), "< 1 >" as the key's
//   name; decimals as German writes them ("0,68"; dates and the version
//   stay), the abbreviations in full, a first letter set apart ("Z ahlen")
//   joined to its word.
// - An answer is read once, when it is complete: while fewer digits are
//   typed than the task's answer has, its row stays as it was.
// - Only the text changes: what is drawn is the program's alone.
'use strict';

var zolmReader = (function () {
  var COLUMNS = 80;
  var ROWS = 25;
  var LINES = /[\u2500-\u259f\u001f]+/;  // box drawing, blocks, shades and SEPARATE
  var SEPARATE = '\u001f';               // between parts of different colours
  var UPRIGHT = { 0x2502: true, 0x2551: true };
  var rows = [];
  var table = null;

  var ABBREVIATIONS = [[/\bDurchschnittl\./g, 'Durchschnittliche'], [/\bSek\./g, 'Sekunden'],
                       [/(\d) s\b/g, '$1 Sekunden']];

  // Row `row` (from 0) of the grid `cells` (three bytes a cell) as the
  // characters it shows, with SEPARATE in a gap of blanks between words of
  // different colours.
  function readerRowText(cells, row, glyphs) {
    var text = '';
    var looks = [];
    for (var column = 0; column < COLUMNS; ++column) {
      var at = 3 * (row * COLUMNS + column);
      var glyph = glyphs[cells[at]];
      text += glyph === 0 || glyph === 0xa0 ? ' ' : String.fromCodePoint(glyph);
      looks.push(cells[at + 1] * 256 + cells[at + 2]);
    }
    // A label (ending in ":") and its value stay together, whatever their colours.
    return text.replace(/([^\s:])( {2,})(?=\S)/g, function (all, last, gap, at) {
      var before = at, after = at + 1 + gap.length;
      return looks[before] === looks[after] ? all : last + SEPARATE + gap.substring(1);
    });
  }

  // The columns of the upright lines of `text`, as one string.
  function readerUprights(text) {
    var at = [];
    for (var i = 0; i < text.length; ++i) {
      if (UPRIGHT[text.charCodeAt(i)]) at.push(i);
    }
    return at.join(',');
  }

  // A part of a row in words.
  function readerWords(text) {
    text = text.replace(/\s+/g, ' ').trim();
    text = text.replace(/(\d) ?x ?(?=\d)/g, '$1 mal ');
    text = text.replace(/(\d+) ?: ?(\d+)/g, function (all, a, b, at, whole) {
      var time = whole.charAt(at - 1) === ':' || whole.charAt(at + all.length) === ':';
      return time ? all : a + ' durch ' + b;
    });
    // "< 1 >   Malnehmen": the key names the choice.
    text = text.replace(/^(\* )?< ?([^<>]*?) ?> ?:? ?/, function (all, star, key) {
      return (star || '') + key + (all.length < text.length ? ': ' : '');
    });
    text = text.replace(/< ?([^<>]*?) ?>/g, '$1');
    // "2.28" as "2,28"; not a date's (15.06.1993) nor the version's (V 1.0a).
    text = text.replace(/(^|[^\d.])(\d+)\.(\d+)(?![\d.\w])/g, function (all, before, whole, part, at, line) {
      return /V $/.test(line.substring(0, at + before.length)) ? all : before + whole + ',' + part;
    });
    ABBREVIATIONS.forEach(function (pair) { text = text.replace(pair[0], pair[1]); });
    // A first letter set apart from its word, as on the first info page.
    return text.replace(/^([A-Z\u00c4\u00d6\u00dc]) ([a-z\u00e4\u00f6\u00fc\u00df]+)$/, '$1$2');
  }

  // The readable parts of `text`, between its lines.
  function readerParts(text) {
    return text.split(LINES).map(readerWords).filter(function (part) { return part !== ''; });
  }

  // Two rows of a table, read column by column.
  function readerTable(top, bottom) {
    var columns = [];
    var starts = [0].concat(readerUprights(top).split(',').map(function (at) { return +at + 1; }));
    starts.forEach(function (start, i) {
      var end = i + 1 < starts.length ? starts[i + 1] - 1 : COLUMNS;
      var words = readerParts(top.substring(start, end)).concat(
        readerParts(bottom.substring(start, end))).join(' ');
      if (words) columns.push(words);
    });
    return columns.join(', ');
  }

  // The number of digits of the answer to the task among `parts` ("6 mal
  // 7": 2), or 0 when they are no task.
  function readerAnswerDigits(parts) {
    var task = parts.length === 1 && /^(\d+) (mal|durch) (\d+)$/.exec(parts[0]);
    if (!task) return 0;
    var answer = task[2] === 'mal' ? task[1] * task[3] : Math.floor(task[1] / task[3]);
    return String(answer).length;
  }

  // What the grid `cells` says: its lines of text (one a row, '' for a row
  // without any, null for a row that is an answer still being typed) and
  // its table ('' for none).
  function readerRead(cells, glyphs) {
    var texts = [];
    for (var row = 0; row < ROWS; ++row) texts.push(readerRowText(cells, row, glyphs));
    var lines = [];
    var tables = [];
    var digits = 0;  // of the answer to the task above
    for (row = 0; row < ROWS; ++row) {
      var uprights = readerUprights(texts[row]);
      if (uprights && row + 1 < ROWS && readerUprights(texts[row + 1]) === uprights) {
        tables.push(readerTable(texts[row], texts[row + 1]));
        lines.push('', '');
        ++row;
        continue;
      }
      var parts = readerParts(texts[row]);
      var typing = digits && parts.length === 1 && /^\d+$/.test(parts[0]) &&
        parts[0].length < digits;
      lines.push(typing ? null : parts.join(', '));
      digits = digits || readerAnswerDigits(parts);
    }
    return { lines: lines, table: tables.join('. ') };
  }

  // Bring the page's text to what the grid `cells` says; only rows that
  // changed are touched, so only they are announced. A row that is an
  // answer still being typed stays as it was.
  function readerShow(cells, glyphs) {
    var region = document.getElementById('reader');
    if (!region) return;
    if (!rows.length) {
      for (var row = 0; row < ROWS; ++row) rows.push(region.appendChild(document.createElement('p')));
      table = document.getElementById('reader-table');
    }
    var read = readerRead(cells, glyphs);
    read.lines.forEach(function (line, i) {
      if (line !== null && rows[i].textContent !== line) rows[i].textContent = line;
    });
    if (table.textContent !== read.table) table.textContent = read.table;
  }

  return { read: readerRead, show: readerShow };
})();
