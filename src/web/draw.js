// The grid on a canvas: the page's screen.
//
// - The canvas is 80 x 25 cells of whole device pixels, so box lines meet
//   exactly and text stays sharp on any pixel density; it is as large as
//   the room around it allows at the cell shape of 9 by 16.
// - `shown` is the grid the canvas shows (three bytes a cell: character,
//   foreground, background); only cells that differ from it are drawn.
// - Box-drawing, block and shade glyphs are drawn as lines and areas, not
//   from the font, so that neighbouring cells join.
'use strict';

var zolmDraw = (function () {
  var COLUMNS = 80;
  var ROWS = 25;
  var CELL_BYTES = 3 * COLUMNS * ROWS;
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

  var canvas, context;
  var glyphs = new Array(256).fill(32);
  var palette = new Array(16).fill('#000000');  // the 16 text colours, as CSS
  var shown = new Uint8Array(CELL_BYTES);
  var drawn = false;       // the canvas shows `shown`
  var presented = false;   // the program has shown a grid: before, the canvas stays black
  var laidOut = null;      // the cell size and pixel ratio the canvas was last laid out at
  var cellWidth = 9;       // device pixels
  var cellHeight = 16;
  var baseline = 12;       // from the cell's top, device pixels
  var fontReady = null;
  // The glyphs that reach highest (the capitals' umlauts, ring and accent)
  // and lowest (the descenders): the font's size and the baseline keep
  // both inside the cell, which clips what leaves it.
  var TALLEST = ['\u00c4', '\u00c5', '\u00c9', '\u00d1', '\u00d6', '\u00dc'];
  var DEEPEST = ['g', 'j', 'p', 'q', 'y', '\u00c7', '\u00e7'];

  // The font from its base64 text (font.js), or null for the browser's
  // monospace. A font made from bytes is read at once where the browser
  // can (its status "loaded"), else once its load is done.
  function drawLoadFont() {
    if (typeof ZOLM_FONT === 'undefined' || typeof FontFace === 'undefined') return null;
    var text = atob(ZOLM_FONT);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    var face = new FontFace('ZolmMono', bytes.buffer);
    document.fonts.add(face);
    return face;
  }

  // The ink of the tallest and the deepest glyphs above and below the
  // baseline at the context's font, in device pixels.
  function drawInk() {
    var reach = function (list, side) {
      return Math.max.apply(null, list.map(function (glyph) {
        return context.measureText(glyph)[side];
      }));
    };
    return { up: reach(TALLEST, 'actualBoundingBoxAscent'),
             down: reach(DEEPEST, 'actualBoundingBoxDescent') };
  }

  // Size the canvas to the space left for it and draw everything again;
  // nothing when its size is as laid out before, unless `anew` (a font
  // that came later).
  function drawLayout(anew) {
    var ratio = window.devicePixelRatio || 1;
    // The room inside its padding, which keeps the focus ring in view.
    var room = canvas.parentNode.getBoundingClientRect();
    var style = getComputedStyle(canvas.parentNode);
    var width = Math.max(room.width - parseFloat(style.paddingLeft) -
                         parseFloat(style.paddingRight), 80) * ratio;
    var height = Math.max(room.height - parseFloat(style.paddingTop) -
                          parseFloat(style.paddingBottom), 25) * ratio;
    cellWidth = Math.max(2, Math.floor(Math.min(width / COLUMNS, height / ROWS * 9 / 16)));
    while (cellWidth > 2 && Math.round(cellWidth * 16 / 9) * ROWS > height) --cellWidth;
    cellHeight = Math.round(cellWidth * 16 / 9);
    var size = cellWidth + 'x' + ratio;
    if (anew !== true && laidOut === size) return;
    laidOut = size;
    canvas.width = cellWidth * COLUMNS;
    canvas.height = cellHeight * ROWS;
    canvas.style.width = canvas.width / ratio + 'px';
    canvas.style.height = canvas.height / ratio + 'px';
    context = canvas.getContext('2d', { alpha: false });
    var fontSize = Math.min(cellWidth / 0.61, cellHeight / 1.2);
    context.font = fontSize + 'px ZolmMono, monospace';
    context.textAlign = 'center';
    context.textBaseline = 'alphabetic';
    // A smaller font where "Ü" over "g" is taller than a cell, and the ink
    // in the middle of the cell, so that no umlaut or descender is cut off.
    var ink = drawInk();
    if (ink.up + ink.down > cellHeight) {
      fontSize *= cellHeight / (ink.up + ink.down);
      context.font = fontSize + 'px ZolmMono, monospace';
      ink = drawInk();
    }
    baseline = Math.round((cellHeight - ink.up - ink.down) / 2 + ink.up);
    drawn = false;
    if (presented) drawCells(shown);
  }

  // How far past the centre line a stroke of an arm reaches (negative: it
  // stops short of it), for the stroke on `side` (-1, 0 for a single line,
  // +1) of an arm whose opposite arm has weight `opposite` and whose
  // perpendicular arms have weights `sideArm` (on the stroke's side) and
  // `otherArm`. Double strokes stop at the near line of an arm on their
  // side, go on where the line goes on, and turn into the far line at a
  // corner; a single stroke ends at a double line, on its far stroke at a
  // corner.
  function drawStrokeReach(side, opposite, sideArm, otherArm, gap) {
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
  function drawBox(x, y, arms) {
    var line = Math.max(1, Math.round(cellWidth / 8));
    var gap = Math.max(line + 1, Math.round(cellWidth / 5));
    var cx = x + Math.floor((cellWidth - line) / 2);
    var cy = y + Math.floor((cellHeight - line) / 2);
    var up = arms[0], right = arms[1], down = arms[2], left = arms[3];
    var sides = function (weight) { return weight === 2 ? [-1, 1] : weight ? [0] : []; };
    sides(up).forEach(function (s) {
      var reach = drawStrokeReach(s, down, s < 0 ? left : right, s < 0 ? right : left, gap);
      context.fillRect(cx + s * gap, y, line, cy + reach + line - y);
    });
    sides(down).forEach(function (s) {
      var reach = drawStrokeReach(s, up, s < 0 ? left : right, s < 0 ? right : left, gap);
      context.fillRect(cx + s * gap, cy - reach, line, y + cellHeight - cy + reach);
    });
    sides(left).forEach(function (s) {
      var reach = drawStrokeReach(s, right, s < 0 ? up : down, s < 0 ? down : up, gap);
      context.fillRect(x, cy + s * gap, cx + reach + line - x, line);
    });
    sides(right).forEach(function (s) {
      var reach = drawStrokeReach(s, left, s < 0 ? up : down, s < 0 ? down : up, gap);
      context.fillRect(cx - reach, cy + s * gap, x + cellWidth - cx + reach, line);
    });
  }

  // Draw the glyph of the cell at (row, column), both from 0, over its
  // background; it stays inside the cell.
  function drawGlyph(row, column, ch, fg) {
    var x = column * cellWidth, y = row * cellHeight;
    var glyph = glyphs[ch];
    if (glyph === 32 || glyph === 0 || glyph === 0xa0) return;
    context.fillStyle = palette[fg & 15];
    var box = BOX_ARMS[glyph], block = BLOCKS[glyph], shade = SHADES[glyph];
    if (box) {
      drawBox(x, y, box);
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
      context.fillText(String.fromCodePoint(glyph), x + cellWidth / 2, y + baseline);
      context.restore();
    }
  }

  // Bring the canvas to show `cells`: only the cells that changed, the
  // backgrounds of neighbours in a row that changed alike as one area (a
  // whole screen in a few dozen areas instead of 2000).
  function drawCells(cells) {
    presented = true;
    var changed = function (i) {
      return !drawn || cells[i] !== shown[i] || cells[i + 1] !== shown[i + 1] ||
        cells[i + 2] !== shown[i + 2];
    };
    for (var row = 0; row < ROWS; ++row) {
      var first = row * COLUMNS * 3;
      for (var column = 0; column < COLUMNS;) {
        if (!changed(first + column * 3)) {
          ++column;
          continue;
        }
        var background = cells[first + column * 3 + 2] & 7;
        var end = column + 1;
        while (end < COLUMNS && changed(first + end * 3) &&
               (cells[first + end * 3 + 2] & 7) === background) {
          ++end;
        }
        context.fillStyle = palette[background];
        context.fillRect(column * cellWidth, row * cellHeight, (end - column) * cellWidth, cellHeight);
        for (; column < end; ++column) {
          drawGlyph(row, column, cells[first + column * 3], cells[first + column * 3 + 1]);
        }
      }
    }
    if (cells !== shown) shown.set(cells);
    drawn = true;
  }

  // Draw anew when the device pixels per CSS pixel change (zooming the
  // page, a window moved to another screen), so that the grid stays
  // sharp; zooming also changes the room, which the layout follows.
  function drawWatchRatio() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var changed = function () {
      query.removeListener(changed);
      drawLayout(true);
      drawWatchRatio();
    };
    query.addListener(changed);
  }

  // Draw on `on` (the canvas) from now on, as large as its room allows.
  function drawStart(on) {
    canvas = on;
    // The room for the screen changes with the window and when the touch
    // keys go.
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(function () { drawLayout(); }).observe(canvas.parentNode);
    } else {
      window.addEventListener('resize', drawLayout);
    }
    drawWatchRatio();
    var face = drawLoadFont();
    drawLayout();
    fontReady = !face || face.status === 'loaded' ? Promise.resolve() :
      face.load().then(function () { drawLayout(true); }, function () {});
  }

  // The glyph of every byte and the 16 text colours, from the program's
  // memory at `glyphsAt` and `coloursAt` (HEAPU32 indices).
  function drawSetLook(glyphsAt, coloursAt) {
    for (var b = 0; b < 256; ++b) glyphs[b] = HEAPU32[glyphsAt + b];
    for (var c = 0; c < 16; ++c) {
      palette[c] = '#' + (0x1000000 + HEAPU32[coloursAt + c]).toString(16).substring(1);
    }
  }

  return {
    CELL_BYTES: CELL_BYTES,
    start: drawStart,
    layout: drawLayout,
    cells: drawCells,
    setLook: drawSetLook,
    glyphs: function () { return glyphs; },
    shown: function () { return shown; },
    fontReady: function () { return fontReady; }
  };
})();
