// Compares the README's screens with screens just made from the program:
//   screens_match COMMITTED_DIR MADE_DIR
// The screens in docs/ are made on the classic SDL 1.2; there every file must
// be the same, byte for byte. On sdl12-compat, whose blending takes the blue
// of a partly covered text pixel one or two levels lower, each PNG screen must
// have the same pixels but for exactly that; the GIF, whose palette is chosen
// from all the frames' colours, is compared on the classic library only.
// This tool loads the same SDL as the program it follows, so it can tell.
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const int first_compat_patch = 50; // sdl12-compat reports SDL 1.2.50 and later
const int blend_rounding_below = 2;
const char *const png_screens[] = {"title.png", "locating.png", "found.png", "result.png"};
const char animation[] = "show.gif";

std::string bytes_of(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Rgb {
    Uint8 r, g, b;
};

Rgb pixel_at(SDL_Surface *surface, int x, int y)
{
    const Uint8 *p = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch +
                     x * surface->format->BytesPerPixel;
    Uint32 value = 0;
    for (int byte = 0; byte < surface->format->BytesPerPixel; ++byte)
        value |= static_cast<Uint32>(p[byte]) << (8 * byte);
    Rgb rgb{};
    SDL_GetRGB(value, surface->format, &rgb.r, &rgb.g, &rgb.b);
    return rgb;
}

// The number of pixels that differ by more than the blending's rounding;
// -1 when the pictures cannot be read or differ in size.
long differing_pixels(const fs::path &committed, const fs::path &made)
{
    SDL_Surface *expected = IMG_Load(committed.c_str());
    SDL_Surface *actual = IMG_Load(made.c_str());
    long differing = -1;
    if (expected && actual && expected->w == actual->w && expected->h == actual->h) {
        differing = 0;
        for (int y = 0; y < expected->h; ++y)
            for (int x = 0; x < expected->w; ++x) {
                Rgb want = pixel_at(expected, x, y), got = pixel_at(actual, x, y);
                int lower = want.b - got.b;
                bool rounding = want.r == got.r && want.g == got.g && lower >= 0 &&
                                lower <= blend_rounding_below;
                differing += rounding ? 0 : 1;
            }
    }
    SDL_FreeSurface(expected);
    SDL_FreeSurface(actual);
    return differing;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: screens_match COMMITTED_DIR MADE_DIR\n");
        return 2;
    }
    const fs::path committed = argv[1], made = argv[2];
    const bool classic = SDL_Linked_Version()->patch < first_compat_patch;
    int stale = 0;
    for (const char *name : png_screens) {
        if (classic) {
            if (bytes_of(committed / name) != bytes_of(made / name)) {
                std::fprintf(stderr, "docs/%s is not what the program shows\n", name);
                ++stale;
            }
            continue;
        }
        long differing = differing_pixels(committed / name, made / name);
        if (differing != 0) {
            std::fprintf(stderr, "docs/%s: %ld pixels differ from what the program shows\n", name,
                         differing);
            ++stale;
        }
    }
    if (classic && bytes_of(committed / animation) != bytes_of(made / animation)) {
        std::fprintf(stderr, "docs/%s is not what the program shows\n", animation);
        ++stale;
    }
    if (classic) {
        std::printf("screens compared on the classic SDL 1.2: the PNG screens and docs/%s, byte "
                    "for byte\n",
                    animation);
    } else {
        std::printf("screens compared on sdl12-compat: the PNG screens pixel by pixel, within its "
                    "blending's rounding\n");
        std::printf("docs/%s not compared on sdl12-compat: its palette is chosen from all the "
                    "frames' colours, which that blending shifts; it is compared on the classic "
                    "SDL 1.2\n",
                    animation);
    }
    return stale == 0 ? 0 : 1;
}
