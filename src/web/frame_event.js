// Tells the page about each presented frame, as the event "orbitrak-frame"
// on the canvas (it bubbles), with the frame's number, counted from 1, as its
// detail. A listener runs while the frame is on the canvas, before the next
// one is drawn. Given to the link with --js-library.
mergeInto(LibraryManager.library, {
  orbitrak_web_frame_presented: function(frame) {
    Module['canvas'].dispatchEvent(new CustomEvent('orbitrak-frame', {detail: frame, bubbles: true}));
  }
});
