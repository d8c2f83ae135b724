// In-process tests start the program's media with open_media and keep them for
// the whole test program. This ends them when the test program ends, as the
// program's own hand-back does, and shuts SDL down: otherwise SDL's audio
// thread is still mixing while the process unloads its libraries, and
// sdl12-compat, which unloads SDL 2 on the way out, then crashes the process.
#ifndef ORBITRAK_MEDIA_RELEASE_H
#define ORBITRAK_MEDIA_RELEASE_H

#include "lifecycle.h"

#include <SDL.h>
#include <gtest/gtest.h>

class MediaRelease : public testing::Environment {
  public:
    void TearDown() override
    {
        release_media();
        SDL_Quit();
    }
};

inline testing::Environment *const media_release =
    testing::AddGlobalTestEnvironment(new MediaRelease);

#endif
