// The page's life in the browser. emscripten's SDL_Init listens for the
// window's "unload" to queue a quit for a program run by emscripten's main
// loop; this program has its own loop (it sleeps with ASYNCIFY), so the
// listener does nothing here but keep the page out of the browser's
// back/forward cache, which a page with an unload listener cannot enter.
// Taken away, the page is kept as it is when the reader goes to another page,
// and on the way back the show goes on from where it was. Given to the link
// with --js-library.
mergeInto(LibraryManager.library, {
  orbitrak_web_leave_unload_alone__deps: ['$SDL'],
  orbitrak_web_leave_unload_alone: function() {
    window.removeEventListener('unload', SDL.receiveEvent);
  }
});
