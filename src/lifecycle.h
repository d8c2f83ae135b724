// Start-up, title screen and the hand-back to the device's menu.
#ifndef ORBITRAK_LIFECYCLE_H
#define ORBITRAK_LIFECYCLE_H

// Starts SDL and its libraries, sets up the display, selects the title font
// and writes the console line.
void open_media();

// Draws and presents the title screen; leaves the small font selected.
void show_title_screen();

// Releases the display, the picture, the audio device and the font, and ends
// the text engine; SDL itself stays up.
void release_media();

// Releases what the program holds and replaces the process with the menu
// program. Returns only when the menu cannot be started.
void return_to_menu();

// Leaves as at the end of the show, for the ways out that a desktop or a page
// offers: the hand-back to the menu, or exit status 0 where there is none.
void leave_on_request() __attribute__((noreturn));

// The one stop for failures a user can hit: writes "message (reason)" on
// standard output as one printable line (printable.h), hands back to the
// menu, and exits with status 1 where the menu cannot be started. Never returns.
void stop_program(const char *message, const char *reason) __attribute__((noreturn));

#endif
