// The grid's meaning as the page's text, for screen readers: the page
// draws the grid on a canvas, which they cannot read.
//
// - Every grid row becomes one line of text in a polite live region, so
//   that a row that changes is announced when it changes (the menu's
//   choices, the task, the digits typed, "richtig" or "falsch; richtig
//   ist: 42", the summary) and a row that stays is not read again.
// - Lines and boxes are drawn with box-drawing and block characters; they
//   separate the parts of a row and are not read. Two rows whose upright
//   lines stand in the same columns are a table (the status bar under
//   the drill): read column by column, in a part of its own that is not
//   announced at every change, but can be read.
// - The signs are spoken as words: "6 x 7" and "2x2" as "mal", "24 : 6"
//   as "durch" (a time such as 10:00:00 stays), "< 1 >" as the key's
//   name.
'use strict';

var zolmReader = (function () {
  var COLUMNS = 80;
  var ROWS = 25;
  var LINES = /[\u2500-\u259f]+/;       // box drawing, blocks and shades
  var UPRIGHT = { 0x2502: true, 0x2551: true };
  var rows = [];
  var table = null;

  // Row `row` (from 0) of the grid `cells` (three bytes a cell) as the
  // characters it shows.
  function readerRowText(cells, row, glyphs) {
    var text = '';
    for (var column = 0; column < COLUMNS; ++column) {
      var glyph = glyphs[cells[3 * (row * COLUMNS + column)]];
      text += glyph === 0 || glyph === 0xa0 ? ' ' : String.fromCodePoint(glyph);
    }
    return text;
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
    return text.replace(/< ?([^<>]*?) ?>/g, '$1');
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

  // What the grid `cells` says: its lines of text (one a row, '' for a row
  // without any) and its table ('' for none).
  function readerRead(cells, glyphs) {
    var texts = [];
    for (var row = 0; row < ROWS; ++row) texts.push(readerRowText(cells, row, glyphs));
    var lines = [];
    var tables = [];
    for (row = 0; row < ROWS; ++row) {
      var uprights = readerUprights(texts[row]);
      if (uprights && row + 1 < ROWS && readerUprights(texts[row + 1]) === uprights) {
        tables.push(readerTable(texts[row], texts[row + 1]));
        lines.push('', '');
        ++row;
      } else {
        lines.push(readerParts(texts[row]).join(', '));
      }
    }
    return { lines: lines, table: tables.join('. ') };
  }

  // Bring the page's text to what the grid `cells` says; only rows that
  // changed are touched, so only they are announced.
  function readerShow(cells, glyphs) {
    var region = document.getElementById('reader');
    if (!region) return;
    if (!rows.length) {
      for (var row = 0; row < ROWS; ++row) rows.push(region.appendChild(document.createElement('p')));
      table = document.getElementById('reader-table');
    }
    var read = readerRead(cells, glyphs);
    read.lines.forEach(function (line, i) {
      if (rows[i].textContent !== line) rows[i].textContent = line;
    });
    if (table.textContent !== read.table) table.textContent = read.table;
  }

  return { read: readerRead, show: readerShow };
})();
