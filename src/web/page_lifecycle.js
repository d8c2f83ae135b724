// The page's life in the browser. emscripten's SDL_Init listens for the
// window's "unload" to queue a quit for a program run by emscripten's main
// loop. This program has a loop of its own (it sleeps with ASYNCIFY), so the
// listener would do nothing here but keep the page out of the browser's
// back/forward cache, which no page with an unload listener enters (and
// browsers report such a listener as deprecated). SDL_Init here is
// emscripten's, run with that one listener left out: the page is then kept
// as it is when the reader goes to another page, and on the way back the show
// goes on from where it was. Given to the link with --js-library, after
// emscripten's SDL, whose SDL_Init it takes.
mergeInto(LibraryManager.library, {
  $emscriptenSdlInit: LibraryManager.library.SDL_Init,
  $emscriptenSdlInit__deps: LibraryManager.library.SDL_Init__deps.slice(),

  SDL_Init__deps: ['$emscriptenSdlInit'],
  SDL_Init: function(initFlags) {
    var listen = window.addEventListener;
    var ownListen = Object.prototype.hasOwnProperty.call(window, 'addEventListener');
    window.addEventListener = function(type) {
      if (type !== 'unload') {
        return listen.apply(window, arguments);
      }
    };
    try {
      return emscriptenSdlInit(initFlags);
    } finally {
      if (ownListen) {
        window.addEventListener = listen;
      } else {
        delete window.addEventListener;
      }
    }
  }
});
