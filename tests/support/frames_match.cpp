// Compares pictures of the program's frames: the frames two programs
// presented, or screens made now against committed ones.
//
//   frames_match [--sdl12-compat | --as-the-loaded-sdl] FIRST SECOND [NAME...]
//
// FIRST and SECOND are folders; the pictures compared are the NAMEs in both,
// or, without names, every file in them, the two holding the same names.
// Pictures are read with SDL_image (BMP as the test driver saves frames, PNG,
// GIF). A picture larger than its partner must hold it at its centre, the rest
// black: a fullscreen frame around a window's.
//
// Without an option every pixel must be the same. sdl12-compat blends text
// with SDL 2's x86 blitter, which leaves the blue of a partly covered pixel
// up to two levels lower than the classic SDL 1.2's (and SDL 2's portable
// blitter's) do:
//   --sdl12-compat       SECOND was made on sdl12-compat, FIRST blending as
//                        the classic library does: that difference is allowed.
//   --as-the-loaded-sdl  SECOND was made just now on the SDL 1.2 this tool
//                        loads, FIRST on the classic one. On the classic
//                        library every file must be the same, byte for byte;
//                        on sdl12-compat the pixels as with --sdl12-compat,
//                        and an animation (GIF), whose palette is chosen from
//                        colours that blending shifts, is not compared.
// Prints what it found; exit status 1 where a picture is missing or differs
// more, 2 for a wrong command line.
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int sdl12_compat_blue_levels = 2; // how much lower its blending leaves a blue
const int first_compat_patch = 50;      // sdl12-compat reports SDL 1.2.50 and later
const int shown_failures = 5;

enum class Allowance { none, sdl12_compat, as_the_loaded_sdl };

struct Rgb {
    Uint8 r, g, b;
    bool operator==(const Rgb &other) const
    {
        return r == other.r && g == other.g && b == other.b;
    }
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

std::string bytes_of(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(Rgb pixel)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", pixel.r, pixel.g, pixel.b);
    return text;
}

// Empty when the two pictures agree, else why not. `allowed` counts the
// pixels that differ only as sdl12-compat's blending does.
std::string compare_pixels(const fs::path &first_file, const fs::path &second_file,
                           bool compat_blending, long &allowed)
{
    SDL_Surface *first = IMG_Load(first_file.c_str());
    SDL_Surface *second = IMG_Load(second_file.c_str());
    std::string why;
    if (first == nullptr || second == nullptr) {
        why = std::string("cannot be read: ") + IMG_GetError();
    } else {
        // The smaller picture lies at the centre of the larger, in `outer`.
        const bool first_inside = first->w <= second->w && first->h <= second->h;
        SDL_Surface *inner = first_inside ? first : second;
        SDL_Surface *outer = first_inside ? second : first;
        const int left = (outer->w - inner->w) / 2, top = (outer->h - inner->h) / 2;
        if (inner->w > outer->w || inner->h > outer->h)
            why = std::to_string(first->w) + "x" + std::to_string(first->h) + " against " +
                  std::to_string(second->w) + "x" + std::to_string(second->h);
        for (int y = 0; y < outer->h && why.empty(); ++y)
            for (int x = 0; x < outer->w && why.empty(); ++x) {
                Rgb out = pixel_at(outer, x, y);
                const int ix = x - left, iy = y - top;
                if (ix < 0 || iy < 0 || ix >= inner->w || iy >= inner->h) {
                    if (!(out == Rgb{0, 0, 0}))
                        why = "pixel " + std::to_string(x) + "," + std::to_string(y) +
                              " of the border is " + hex(out) + ", not black";
                    continue;
                }
                Rgb in = pixel_at(inner, ix, iy);
                Rgb want = first_inside ? in : out, got = first_inside ? out : in;
                if (want == got)
                    continue;
                const int lower = want.b - got.b;
                if (compat_blending && want.r == got.r && want.g == got.g && lower >= 0 &&
                    lower <= sdl12_compat_blue_levels) {
                    ++allowed;
                    continue;
                }
                why = "pixel " + std::to_string(ix) + "," + std::to_string(iy) + ": " + hex(got) +
                      " where the first has " + hex(want);
            }
    }
    SDL_FreeSurface(first);
    SDL_FreeSurface(second);
    return why;
}

std::set<std::string> file_names(const fs::path &folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    return names;
}

int usage()
{
    std::fprintf(
        stderr,
        "usage: frames_match [--sdl12-compat | --as-the-loaded-sdl] FIRST SECOND [NAME...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    Allowance allowance = Allowance::none;
    int next = 1;
    if (next < argc && std::strcmp(argv[next], "--sdl12-compat") == 0) {
        allowance = Allowance::sdl12_compat;
        ++next;
    } else if (next < argc && std::strcmp(argv[next], "--as-the-loaded-sdl") == 0) {
        allowance = Allowance::as_the_loaded_sdl;
        ++next;
    }
    if (argc - next < 2)
        return usage();
    const fs::path first = argv[next], second = argv[next + 1];
    std::vector<std::string> names(argv + next + 2, argv + argc);
    int failures = 0;
    auto fail = [&](const std::string &why) {
        if (++failures <= shown_failures)
            std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    };
    if (names.empty()) {
        std::set<std::string> in_first = file_names(first), in_second = file_names(second);
        names.assign(in_first.begin(), in_first.end());
        for (const std::string &name : in_second)
            if (in_first.count(name) == 0)
                fail(second.string() + " holds " + name + ", which " + first.string() + " lacks");
        if (names.empty())
            fail(first.string() + " holds no pictures");
    }

    const bool classic = SDL_Linked_Version()->patch < first_compat_patch;
    const bool same_bytes = allowance == Allowance::as_the_loaded_sdl && classic;
    const bool compat_blending = allowance == Allowance::sdl12_compat ||
                                 (allowance == Allowance::as_the_loaded_sdl && !classic);
    long allowed = 0;
    int agreeing = 0;
    std::vector<std::string> passed_over;
    for (const std::string &name : names) {
        const fs::path a = first / name, b = second / name;
        if (!fs::is_regular_file(a) || !fs::is_regular_file(b)) {
            fail(name + " missing in " + (fs::is_regular_file(a) ? second : first).string());
            continue;
        }
        if (allowance == Allowance::as_the_loaded_sdl && !classic &&
            fs::path(name).extension() == ".gif") {
            passed_over.push_back(name);
            continue;
        }
        std::string why;
        if (same_bytes)
            why = bytes_of(a) == bytes_of(b) ? "" : "not the same, byte for byte";
        else
            why = compare_pixels(a, b, compat_blending, allowed);
        if (why.empty())
            ++agreeing;
        else
            fail(name + ": " + why);
    }
    std::printf("%d of %zu pictures agree%s\n", agreeing, names.size() - passed_over.size(),
                same_bytes        ? ", byte for byte (the classic SDL 1.2 loaded)"
                : compat_blending ? ", pixel for pixel but for sdl12-compat's blending of text"
                                  : ", pixel for pixel");
    if (compat_blending)
        std::printf("%ld pixels with a blue up to %d levels lower, as sdl12-compat blends\n",
                    allowed, sdl12_compat_blue_levels);
    for (const std::string &name : passed_over)
        std::printf("%s not compared on sdl12-compat: its palette is chosen from all the frames' "
                    "colours, which that blending shifts; it is compared on the classic SDL 1.2\n",
                    name.c_str());
    return failures == 0 ? 0 : 1;
}
