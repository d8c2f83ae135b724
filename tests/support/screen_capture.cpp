#include "screen_capture.h"

#include <SDL_ttf.h>
#include <stdexcept>
#include <string>

int Frame::count(const std::function<bool(Rgb)> &predicate) const
{
    int n = 0;
    for (Rgb pixel : pixels)
        n += predicate(pixel) ? 1 : 0;
    return n;
}

int Frame::count(Rgb colour) const
{
    return count([colour](Rgb pixel) { return pixel == colour; });
}

Frame capture_frame(SDL_Surface *surface)
{
    Frame frame;
    frame.width = surface->w;
    frame.height = surface->h;
    frame.pixels.reserve(static_cast<size_t>(surface->w) * surface->h);
    SDL_LockSurface(surface);
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            Uint32 value = 0;
            const Uint8 *p = row + x * bytes;
            switch (bytes) {
            case 1:
                value = *p;
                break;
            case 2:
                value = *reinterpret_cast<const Uint16 *>(p);
                break;
            case 3:
                value = p[0] | p[1] << 8 | p[2] << 16;
                break;
            default:
                value = *reinterpret_cast<const Uint32 *>(p);
                break;
            }
            Rgb pixel{};
            SDL_GetRGB(value, surface->format, &pixel.r, &pixel.g, &pixel.b);
            frame.pixels.push_back(pixel);
        }
    }
    SDL_UnlockSurface(surface);
    return frame;
}

Frame unscaled_frame(const Frame &presented)
{
    const int width = 320, height = 240;
    const int scale = presented.width / width;
    if (scale < 1 || presented.width != width * scale || presented.height != height * scale)
        return Frame();
    Frame frame;
    frame.width = width;
    frame.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb pixel = presented.at(x * scale, y * scale);
            for (int by = 0; by < scale; ++by)
                for (int bx = 0; bx < scale; ++bx)
                    if (presented.at(x * scale + bx, y * scale + by) != pixel)
                        return Frame();
            frame.pixels.push_back(pixel);
        }
    return frame;
}

Box text_box(const char *font_file, int point_size, const char *text, int x, int y)
{
    TTF_Font *font = TTF_OpenFont(font_file, point_size);
    if (font == nullptr)
        throw std::runtime_error(std::string("cannot open ") + font_file + ": " + TTF_GetError());
    int width = 0, height = 0;
    TTF_SizeText(font, text, &width, &height);
    TTF_CloseFont(font);
    return Box{x, y, width, height};
}

// Blending rounds differently in the two SDL 1.2 implementations. The classic
// library never takes the blue below the background's; sdl12-compat (SDL 2's
// blitter) takes it up to two levels below at every partly covered pixel, over
// (0, 0, 200) as over (0, 0, 255), and leaves red equal to green. Exactly that
// much is accepted: it cannot be seen, and anything else is a drawing fault.
const int blend_rounding_below_background = 2;

bool is_white_over_blue(Rgb pixel, Rgb background)
{
    return pixel.r == pixel.g && pixel.b + blend_rounding_below_background >= background.b &&
           background.r == 0 && background.g == 0;
}
