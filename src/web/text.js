// The program's text in a browser. emscripten's SDL_ttf never reads a font
// file: it draws with the browser's canvas in the CSS font family named by
// TTF_OpenFont, and puts the text's em box at the bottom of a surface exactly
// the point size high, so that every line sits a few pixels too high (17 for
// the 124-point "X"). This library, given to the link with --js-library,
// replaces those functions:
// - every .ttf file preloaded with the page is registered with the browser
//   as a font of its own (from the file's bytes) before the program starts;
// - TTF_OpenFont opens such a font, and fails with a reason where the file
//   was not preloaded or the browser could not use it;
// - a line is laid out as SDL_ttf lays it out: on a surface from the font's
//   ascent to its descent, the baseline at the ascent, each glyph at a whole
//   pixel; the browser draws the glyphs themselves; the line is noted as
//   one of the words of the screen being drawn (frame_event.js);
// - TTF_Quit stays quiet.
mergeInto(LibraryManager.library, {
  // Newer emscriptens keep the plugins in a variable of their own, which
  // takes Module.preloadPlugins if it is set first; older ones use that.
  $OrbitrakFonts__postset:
    "(typeof preloadPlugins != 'undefined' ? preloadPlugins :" +
    " Module['preloadPlugins'] = Module['preloadPlugins'] || []).push(OrbitrakFonts.plugin);",
  $OrbitrakFonts: {
    registered: {}, // by the file's full path: CSS family and vertical metrics
    failed: {}, // by the file's full path: why the browser could not use it

    // SDL_ttf's vertical metrics come from the font's 'hhea' table, in
    // units of the 'head' table's em.
    readMetrics: function(bytes) {
      var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      var tables = {};
      var count = view.getUint16(4);
      for (var i = 0; i < count; i++) {
        var entry = 12 + 16 * i;
        var tag = String.fromCharCode(bytes[entry], bytes[entry + 1], bytes[entry + 2],
                                      bytes[entry + 3]);
        tables[tag] = view.getUint32(entry + 8);
      }
      if (!('head' in tables) || !('hhea' in tables)) {
        throw new Error('no head or hhea table');
      }
      return {
        unitsPerEm: view.getUint16(tables['head'] + 18),
        ascender: view.getInt16(tables['hhea'] + 4),
        descender: view.getInt16(tables['hhea'] + 6)
      };
    },

    // A preload plugin, as for pictures: it sees each preloaded file's bytes
    // before the program starts. The file is always created, usable or not,
    // so that the program starts and says what is wrong.
    plugin: {
      'canHandle': function(name) {
        return /\.ttf$/i.test(name);
      },
      'handle': function(bytes, name, onload, onerror) {
        var family = 'orbitrak font ' + Object.keys(OrbitrakFonts.registered).length;
        var fail = function(error) {
          OrbitrakFonts.failed[name] = 'not a font the browser can use (' +
                                       (error.message || String(error)) + ')';
          onload(bytes);
        };
        var metrics;
        try {
          metrics = OrbitrakFonts.readMetrics(bytes);
        } catch (error) {
          fail(error);
          return;
        }
        new FontFace(family, bytes).load().then(function(face) {
          document.fonts.add(face);
          OrbitrakFonts.registered[name] = {family: family, metrics: metrics};
          onload(bytes);
        }, fail);
      }
    },

    // What SDL_GetError (TTF_GetError) gives next.
    // A C string as a JavaScript one.
    string: function(pointer) {
      var end = pointer;
      while (HEAPU8[end]) {
        end++;
      }
      return new TextDecoder().decode(HEAPU8.subarray(pointer, end));
    },

    setError: function(message) {
      var bytes = new TextEncoder().encode(message + '\0');
      var text = _malloc(bytes.length);
      HEAPU8.set(bytes, text);
      if (SDL.errorMessage) {
        _free(SDL.errorMessage);
      }
      SDL.errorMessage = text;
    }
  },

  TTF_OpenFont__deps: ['$SDL', '$OrbitrakFonts', '$PATH_FS', 'malloc', 'free'],
  TTF_OpenFont: function(filename, size) {
    var file = OrbitrakFonts.string(filename);
    var path = PATH_FS.resolve(file);
    var font = OrbitrakFonts.registered[path];
    if (!font) {
      OrbitrakFonts.setError("Couldn't open " + file + ': ' +
                             (OrbitrakFonts.failed[path] || 'not preloaded with the page'));
      return 0;
    }
    SDL.fonts.push({name: font.family, size: size, metrics: font.metrics});
    return SDL.fonts.length - 1;
  },

  // The font's ascent and descent at a size, in whole pixels as SDL_ttf has
  // them from FreeType: scaled to 1/64 pixel, then rounded up.
  $orbitrakPixels: function(units, fontData) {
    return Math.ceil(Math.round(units * fontData.size * 64 / fontData.metrics.unitsPerEm) / 64);
  },

  // A pair's kerning in whole pixels as SDL_ttf takes it from FreeType (given
  // the browser's kerning of the pair, in pixels): in 1/64 pixel, scaled down
  // below 25 pixels to the em, then rounded to the nearest pixel.
  $orbitrakKerning: function(pixels, size) {
    var kerning = Math.round(pixels * 64);
    if (size < 25) {
      kerning = Math.sign(kerning) * Math.round(Math.abs(kerning) * size / 25);
    }
    return Math.floor((kerning + 32) / 64);
  },

  // SDL_ttf sets a line glyph by glyph: each glyph's advance rounded to a
  // whole pixel, plus the pair's kerning. The browser's own layout keeps
  // fractions of a pixel and drifts from it by a pixel or two along a line;
  // so each glyph is drawn on its own, where SDL_ttf would put it.
  TTF_RenderText_Blended__deps: ['$SDL', '$OrbitrakFonts', '$orbitrakPixels', '$orbitrakKerning',
                                  '$OrbitrakScreen'],
  TTF_RenderText_Blended: function(font, text, color) {
    var fontData = SDL.fonts[font];
    var words = OrbitrakFonts.string(text);
    if (words) {
      OrbitrakScreen.drawn.push(words);
    }
    var line = words || ' '; // an empty line still gives a surface
    var fontString = SDL.makeFontString(fontData.size, fontData.name);
    var measuring = SDL.ttfContext; // TTF_Init's
    measuring.font = fontString;
    var advance = function(glyphs) {
      return measuring.measureText(glyphs).width;
    };
    var glyphs = Array.from(line);
    var pen = [];
    // A first glyph that reaches left of its origin moves the line right.
    var x = Math.max(0, Math.ceil(measuring.measureText(glyphs[0]).actualBoundingBoxLeft));
    var right = 1;
    for (var i = 0; i < glyphs.length; i++) {
      if (i > 0) {
        var pair = glyphs[i - 1] + glyphs[i];
        x += orbitrakKerning(advance(pair) - advance(glyphs[i - 1]) - advance(glyphs[i]),
                             fontData.size);
      }
      pen.push(x);
      right = Math.max(right, x + measuring.measureText(glyphs[i]).actualBoundingBoxRight);
      x += Math.round(advance(glyphs[i]));
    }
    var ascent = orbitrakPixels(fontData.metrics.ascender, fontData);
    var descent = orbitrakPixels(fontData.metrics.descender, fontData);
    var surf = SDL.makeSurface(Math.ceil(Math.max(x, right)), ascent - descent + 1, 0, false,
                               'text:' + line);
    var context = SDL.surfaces[surf].ctx;
    context.save();
    context.fillStyle = SDL.loadColorToCSSRGB(color);
    context.font = fontString;
    context.textBaseline = 'alphabetic';
    for (var j = 0; j < glyphs.length; j++) {
      context.fillText(glyphs[j], pen[j], ascent);
    }
    context.restore();
    return surf;
  },
  // Nothing to release; emscripten's own says so on standard output, where
  // the page looks for the program's last line.
  TTF_Quit: function() {},

  TTF_RenderText_Solid: 'TTF_RenderText_Blended',
  TTF_RenderText_Shaded: 'TTF_RenderText_Blended'
});
