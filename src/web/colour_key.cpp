// The satellite picture's key colour, made transparent. emscripten's SDL takes
// SDL_SetColorKey and does nothing, so the key colour would show as a magenta
// box; its surfaces are canvases that blit with their alpha, so this
// definition, linked in place of the library's, clears the alpha of every
// pixel of the key colour. Taking a key off again is not supported: nothing
// in the program does it.
#include <SDL.h>

int SDL_SetColorKey(SDL_Surface *surface, int flag, Uint32 key)
{
    if (surface == NULL) {
        return -1;
    }
    if ((flag & SDL_SRCCOLORKEY) == 0) {
        return 0;
    }
    const SDL_PixelFormat *format = surface->format;
    const Uint32 colour_bits = format->Rmask | format->Gmask | format->Bmask;
    const Uint32 key_colour = key & colour_bits;
    SDL_LockSurface(surface);
    Uint8 *row = static_cast<Uint8 *>(surface->pixels);
    for (int y = 0; y < surface->h; ++y, row += surface->pitch) {
        Uint32 *pixels = reinterpret_cast<Uint32 *>(row);
        for (int x = 0; x < surface->w; ++x) {
            if ((pixels[x] & colour_bits) == key_colour) {
                pixels[x] = 0; // transparent
            }
        }
    }
    SDL_UnlockSurface(surface);
    return 0;
}
