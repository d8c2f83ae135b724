// The pretended satellite search: locating, found, and the punch line.
#ifndef ORBITRAK_SEARCH_SHOW_H
#define ORBITRAK_SEARCH_SHOW_H

#include <SDL.h>

// Plays the locating animation and the found hold, then shows the result
// screen and waits for a button. Called by main after the title screen.
void search_show();

// The show's steps, in the order search_show takes them; the benchmarks time
// them one by one.
void show_locating_frame(int frame); // frame 0 to 249
void show_found_frame();
void show_result_screen(); // presents it; the button wait follows in search_show

// The satellite's height in a locating frame: it climbs one pixel every ten
// frames until frame 100, then sinks; it moves one pixel right every frame.
Sint16 locating_satellite_y(int frame);

#endif
