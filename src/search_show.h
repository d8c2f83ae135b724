// The pretended satellite search: locating, found, and the punch line.
#ifndef ORBITRAK_SEARCH_SHOW_H
#define ORBITRAK_SEARCH_SHOW_H

// Plays the locating animation and the found hold, then shows the result
// screen and waits for a button. Called by main after the title screen.
void search_show();

#endif
