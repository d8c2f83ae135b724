// Tells the page about each presented frame, as the event "orbitrak-frame"
// on the canvas (it bubbles), with the frame's number, counted from 1, as its
// detail. A listener runs while the frame is on the canvas, before the next
// one is drawn. A frame whose words differ from the frame before it is a new
// screen: the event "orbitrak-screen" comes first, with the lines of text
// drawn on it (text.js notes them as it draws them), in the order drawn.
// Given to the link with --js-library.
mergeInto(LibraryManager.library, {
  $OrbitrakScreen: {
    drawn: [], // the lines drawn since the last presented frame
    words: null // the last presented frame's lines, joined
  },

  orbitrak_web_frame_presented__deps: ['$OrbitrakScreen'],
  orbitrak_web_frame_presented: function(frame) {
    var canvas = Module['canvas'];
    var lines = OrbitrakScreen.drawn;
    OrbitrakScreen.drawn = [];
    if (lines.join('\n') !== OrbitrakScreen.words) {
      OrbitrakScreen.words = lines.join('\n');
      canvas.dispatchEvent(new CustomEvent('orbitrak-screen', {detail: lines, bubbles: true}));
    }
    canvas.dispatchEvent(new CustomEvent('orbitrak-frame', {detail: frame, bubbles: true}));
  }
});
