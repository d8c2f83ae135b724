// The name the test driver saves a presented frame under, in the folder
// ORBITRAK_TEST_SAVE_FRAMES names: frame-001.bmp is the title.
#ifndef ORBITRAK_SAVED_FRAMES_H
#define ORBITRAK_SAVED_FRAMES_H

const char saved_frame_format[] = "frame-%03d.bmp"; // printf's format of the frame's number

#endif
