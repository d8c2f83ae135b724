// libFuzzer: any bytes as the font and as the picture, through the program's
// file checks and, where a file passes them, the library calls the show then
// makes with it: the font opened at each of the program's sizes, checked for
// drawing and every line rendered; the picture loaded, keyed and copied
// from. A crash, a sanitizer report or a run past libFuzzer's -timeout is a
// finding: a file the checks let through that the libraries cannot take.
// tests/sanitize.sh builds it with clang and runs it briefly, seeded with the
// files in data/.
#include "constants.h"
#include "file_checks.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path folder;
int passed_picture = -1; // held open, so that no later file takes its inode

// Each input is written to the same name and removed after its run. The
// checks remember the last picture that passed them by its inode, size and
// times, which a file rewritten in place, or a new one on a freed inode,
// could match: the file that passed is held open until another passes.
fs::path written(const std::uint8_t *data, size_t size)
{
    const fs::path file = folder / "input";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    return file;
}

void remove_folder()
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void as_font(const fs::path &file)
{
    if (font_file_fault(file.c_str()) != nullptr)
        return;
    static const char *const texts[] = {title_text, press_text, locating_text,
                                        found_text, mark_text,  result_text};
    for (int size : {title_font_size, small_font_size, mark_font_size}) {
        TTF_Font *font = TTF_OpenFont(file.c_str(), size);
        if (font == nullptr)
            return;
        if (font_drawing_fault(font) == nullptr) {
            for (const char *text : texts)
                SDL_FreeSurface(TTF_RenderText_Blended(font, text, SDL_Color{255, 255, 255, 0}));
        }
        TTF_CloseFont(font);
    }
}

void as_picture(const fs::path &file, SDL_Surface *screen)
{
    if (picture_file_fault(file.c_str()) != nullptr)
        return;
    const int descriptor = open(file.c_str(), O_RDONLY);
    if (passed_picture >= 0)
        close(passed_picture);
    passed_picture = descriptor;
    SDL_Surface *image = IMG_Load(file.c_str());
    if (image == nullptr)
        return;
    SDL_SetColorKey(image, SDL_SRCCOLORKEY,
                    SDL_MapRGB(image->format, satellite_key_colour.r, satellite_key_colour.g,
                               satellite_key_colour.b));
    SDL_Rect source = {0, 0, satellite_width, satellite_height};
    SDL_Rect destination = {found_satellite_position.x, found_satellite_position.y, satellite_width,
                            satellite_height};
    SDL_BlitSurface(image, &source, screen, &destination);
    SDL_FreeSurface(image);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::string pattern = (fs::temp_directory_path() / "orbitrak-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    folder = pattern;
    std::atexit(remove_folder);
    TTF_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    static SDL_Surface *screen =
        SDL_CreateRGBSurface(SDL_SWSURFACE, screen_width, screen_height, screen_bits_per_pixel,
                             0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    const fs::path file = written(data, size);
    as_font(file);
    as_picture(file, screen);
    fs::remove(file);
    return 0;
}
