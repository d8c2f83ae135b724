// What the web platform's files share. In a browser the program draws on the
// page's canvas through emscripten's SDL 1.2 (written in JavaScript), and it
// must give the browser its turn whenever it waits: the page paints and takes
// input only then. The page itself (index.html) shows the end of the show.
#ifndef ORBITRAK_WEB_H
#define ORBITRAK_WEB_H

#include <SDL.h>

// The emscripten calls this platform makes, declared as emscripten's
// headers declare them, so that the files also compile with a compiler that
// has none: the page's clock in milliseconds and a sleep that yields to the
// browser.
extern "C" double emscripten_get_now(void);
extern "C" void emscripten_sleep(unsigned int milliseconds);

// From the text library (text.js): tells the page that a frame has been
// presented, as the event "orbitrak-frame" on the canvas with the frame's
// number, counted from 1, after "orbitrak-screen" with the lines of text
// drawn on it where they differ from the frame before.
extern "C" void orbitrak_web_frame_presented(int frame);

#endif
