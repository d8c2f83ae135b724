// How long the whole show lasts with a picture of the largest accepted size,
// beside the shipped picture: the show decodes its picture in every frame, so
// this is what the size limit bounds. For bench/picture_show.sh.
// Usage: picture_show_bench PROGRAM TEST_DRIVER DATA_DIR WIDTH HEIGHT RUNS
// Prints one "kind seconds ratio" line per picture: the median time from the
// title to the result screen, and its ratio to the shipped picture's.
#include "frame_log.h"
#include "frame_numbers.h"
#include "program_start.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::chrono::minutes bound(10);

struct PictureKind {
    const char *name;
    int colour_type; // PNG_COLOR_TYPE_...
    int bit_depth;
    bool interlaced;
    bool noise; // random samples, which deflate does not shrink; else one flat grey
};

// From the cheapest to decode to the dearest.
const PictureKind kinds[] = {
    {"grey8_flat", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"rgb8_noise", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"rgba16_noise", PNG_COLOR_TYPE_RGBA, 16, false, true},
    {"rgba16_noise_interlaced", PNG_COLOR_TYPE_RGBA, 16, true, true},
};

void write_picture(const fs::path &path, const PictureKind &kind, int width, int height)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, kind.bit_depth, kind.colour_type,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = kind.colour_type == PNG_COLOR_TYPE_GRAY  ? 1
                         : kind.colour_type == PNG_COLOR_TYPE_RGB ? 3
                                                                  : 4;
    std::vector<png_byte> pixels(static_cast<size_t>(width) * height * channels *
                                 (kind.bit_depth / 8));
    std::mt19937 generator(1);
    for (png_byte &sample : pixels)
        sample = kind.noise ? static_cast<png_byte>(generator()) : 128;
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = pixels.data() + static_cast<size_t>(y) * width * channels * (kind.bit_depth / 8);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Seconds from the title to the result screen of one whole run.
double show_seconds(const fs::path &program, const fs::path &driver, const fs::path &folder)
{
    Driving driving;
    driving.driver = driver;
    driving.frame_log = folder / "frames";
    fs::remove(driving.frame_log);
    pid_t child = start_in_folder(driven_start(program, folder, driving));
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            throw std::runtime_error("the show did not end within the bound");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The frame log's time of each frame, by number.
    std::map<int, long long> times;
    for (const LoggedFrame &frame : read_frame_log(driving.frame_log))
        times[frame.frame] = frame.monotonic;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !times.count(title_frame) ||
        !times.count(result_frame))
        throw std::runtime_error("the show did not run to its end in " + folder.string());
    return (times[result_frame] - times[title_frame]) / 1e9;
}

double median_show_seconds(const fs::path &program, const fs::path &driver, const fs::path &folder,
                           int runs)
{
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run)
        seconds.push_back(show_seconds(program, driver, folder));
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s PROGRAM TEST_DRIVER DATA_DIR WIDTH HEIGHT RUNS\n", argv[0]);
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]), driver = fs::absolute(argv[2]);
    const fs::path data = fs::absolute(argv[3]);
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]), runs = std::atoi(argv[6]);

    const ScratchFolder scratch("bench");
    const fs::path &folder = scratch.path;
    copy_data_files(data, folder);

    const double shipped = median_show_seconds(program, driver, folder, runs);
    std::printf("shipped %.2f 1.00\n", shipped);
    for (const PictureKind &kind : kinds) {
        write_picture(folder / "satellite.png", kind, width, height);
        const double seconds = median_show_seconds(program, driver, folder, runs);
        std::printf("%s_%dx%d %.2f %.2f\n", kind.name, width, height, seconds, seconds / shipped);
        std::fflush(stdout);
    }
    return 0;
}
