// The real definitions behind the wrapped calls of the static test program:
// the test driver asks dlsym(RTLD_NEXT, name) for them, which a static
// program cannot answer, so that call is renamed to this one. What it looks
// for with RTLD_DEFAULT is an optional function (sdl12-compat's, as it logs
// a frame's size): the classic SDL linked in has none.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" {

int __real_SDL_Flip(SDL_Surface *screen);
int __real_SDL_PollEvent(SDL_Event *event);
int __real_chdir(const char *path);

void *wrapped_call_real(void *handle, const char *name)
{
    if (handle == RTLD_DEFAULT)
        return NULL;
    if (std::strcmp(name, "SDL_Flip") == 0)
        return reinterpret_cast<void *>(__real_SDL_Flip);
    if (std::strcmp(name, "SDL_PollEvent") == 0)
        return reinterpret_cast<void *>(__real_SDL_PollEvent);
    if (std::strcmp(name, "chdir") == 0)
        return reinterpret_cast<void *>(__real_chdir);
    std::fprintf(stderr, "the static test program does not wrap %s\n", name);
    std::abort();
}
}
