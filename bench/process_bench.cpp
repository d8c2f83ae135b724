// Process figures for bench/run.sh, measured on the real executable with the
// test driver preloaded (dummy SDL drivers):
//   startup: time from fork to the first presented frame, for the program and
//            for the bare start-up (bare_startup), runs interleaved;
//   memory:  peak resident memory of a full show, resident memory after
//            chosen frames (from the rss_probe preload), and its growth over
//            the show.
// Usage: process_bench RUNS PROGRAM BARE TEST_DRIVER RSS_PROBE DATA_DIR
// Prints "name value" lines.
#include "frame_log.h"
#include "frame_numbers.h"
#include "monotonic.h"
#include "program_start.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::chrono::seconds bound(30);

// Resident memory is read after the title, the tenth frame (the show has made
// its first allocations), a frame well into the locating, the last locating
// frame, the show's last frame and the result screen; its growth is taken
// from the tenth frame to the show's last.
const int settled_frame = title_frame + 9;
const int well_into_locating_frame = frame_in_stage(Stage::show);

std::string rss_frames()
{
    std::string list;
    for (int frame : {title_frame, settled_frame, well_into_locating_frame, first_found_frame - 1,
                      last_show_frame, result_frame})
        list += (list.empty() ? "" : ",") + std::to_string(frame);
    return list;
}

// Nanoseconds from fork to the first presented frame.
long long time_to_first_frame(const fs::path &program, const fs::path &driver, const fs::path &data)
{
    ScratchFolder folder("bench");
    copy_data_files(data, folder.path);
    Driving driving;
    driving.driver = driver;
    driving.presses.clear(); // the program waits for a button after its title
    driving.frame_log = folder.path / "frames";
    const fs::path &log = driving.frame_log;
    const Start start = driven_start(program, folder.path, driving);
    long long started = monotonic_ns();
    pid_t child = start_in_folder(start);
    std::vector<LoggedFrame> frames;
    auto deadline = std::chrono::steady_clock::now() + bound;
    while ((frames = read_frame_log(log)).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (frames.empty())
        throw std::runtime_error("no frame from " + program.string());
    return frames.front().monotonic - started;
}

double median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM BARE TEST_DRIVER RSS_PROBE DATA_DIR\n",
                     argv[0]);
        return 2;
    }
    int runs = std::atoi(argv[1]);
    fs::path program = fs::absolute(argv[2]), bare = fs::absolute(argv[3]);
    fs::path driver = fs::absolute(argv[4]), probe = fs::absolute(argv[5]);
    fs::path data = fs::absolute(argv[6]);

    // Interleaved, so that a busy moment of the machine hits both alike.
    std::vector<long long> program_times, bare_times;
    for (int run = 0; run < runs; ++run) {
        program_times.push_back(time_to_first_frame(program, driver, data));
        bare_times.push_back(time_to_first_frame(bare, driver, data));
    }
    std::printf("startup_program_median_ms %.3f\n", median(program_times) / 1e6);
    std::printf("startup_bare_median_ms %.3f\n", median(bare_times) / 1e6);
    std::printf("startup_program_min_ms %.3f\n",
                *std::min_element(program_times.begin(), program_times.end()) / 1e6);
    std::printf("startup_bare_min_ms %.3f\n",
                *std::min_element(bare_times.begin(), bare_times.end()) / 1e6);

    // One full show: the probe (first in the list) sees each flip before the
    // driver, which presses a button after the title and after the result.
    ScratchFolder folder("bench");
    copy_data_files(data, folder.path);
    fs::path rss_log = folder.path / "rss";
    Driving driving;
    driving.driver = driver;
    driving.preloads = {probe};
    driving.variables = {{"ORBITRAK_RSS_FRAMES", rss_frames()},
                         {"ORBITRAK_RSS_LOG", rss_log.string()}};
    pid_t child = start_in_folder(driven_start(program, folder.path, driving));
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the full show did not end with status 0\n");
        return 1;
    }
    std::printf("show_peak_rss_kb %ld\n", usage.ru_maxrss);
    std::ifstream in(rss_log);
    int frame = 0;
    long kilobytes = 0;
    std::map<int, long> resident;
    while (in >> frame >> kilobytes) {
        std::printf("rss_after_frame_%d_kb %ld\n", frame, kilobytes);
        resident[frame] = kilobytes;
    }
    std::printf("rss_growth_from_frame %d\nrss_growth_to_frame %d\nrss_growth_kb %ld\n",
                settled_frame, last_show_frame,
                resident[last_show_frame] - resident[settled_frame]);
    return 0;
}
