// Which SDL 1.2 implementation the program really runs on. tests/run-all.sh
// runs the suites once per implementation the system has and names the one it
// means in ORBITRAK_SDL_IMPLEMENTATION: "classic" (SDL 1.2.15) or
// "sdl12-compat" (SDL 1.2 over SDL 2). The program's own process must have
// loaded that one; without the variable, the one this test itself got.
#include "process_checks.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// sdl12-compat reports SDL 1.2.50 and later; the classic library ends at 1.2.15.
const int first_compat_patch = 50;

std::string implementation_of_this_test()
{
    return SDL_Linked_Version()->patch >= first_compat_patch ? "sdl12-compat" : "classic";
}

// The file of the SDL 1.2 library this test itself loaded.
std::string library_of_this_test()
{
    Dl_info library{};
    if (dladdr(reinterpret_cast<void *>(&SDL_Linked_Version), &library) == 0)
        return "";
    return std::filesystem::canonical(library.dli_fname).string();
}

// The files of the shared libraries mapped into a process whose names hold `part`.
std::vector<std::string> mapped_libraries(pid_t pid, const std::string &part)
{
    std::istringstream maps(read_file("/proc/" + std::to_string(pid) + "/maps"));
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        size_t path = line.find('/');
        if (path == std::string::npos || line.find(part, path) == std::string::npos)
            continue;
        std::string file = line.substr(path);
        if (std::find(found.begin(), found.end(), file) == found.end())
            found.push_back(file);
    }
    return found;
}

TEST(SdlImplementation, ProgramRunsOnTheNamedOne)
{
    const char *named = std::getenv("ORBITRAK_SDL_IMPLEMENTATION");
    const std::string expected = named != nullptr ? named : implementation_of_this_test();
    ASSERT_TRUE(expected == "classic" || expected == "sdl12-compat") << expected;

    RunFolder folder("implementation");
    ProgramProcess program = start_program(folder.work, folder.without_menu());
    ProgramGuard guard(program);
    ASSERT_TRUE(wait_for_frames(folder.frame_log, title_frame, start_bound));

    std::vector<std::string> sdl12 = mapped_libraries(program.pid, "libSDL-1.2.so");
    ASSERT_EQ(sdl12.size(), 1u) << "SDL 1.2 libraries mapped: " << testing::PrintToString(sdl12);
    std::cout << "the program runs on " << sdl12[0] << ", " << implementation_of_this_test()
              << "\n";
    EXPECT_EQ(sdl12[0], library_of_this_test()) << "the program and its test got different SDLs";
    EXPECT_EQ(implementation_of_this_test(), expected);
}

} // namespace
