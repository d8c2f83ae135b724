// Preloaded with the test driver by bench/run.sh: after the presented frames
// listed in ORBITRAK_RSS_FRAMES (a list such as "1,10") it appends
// "<frame> <VmRSS in kB>" to the file ORBITRAK_RSS_LOG.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

// Stands in front of SDL_Flip in the process it is loaded into: each call is passed on, then
// counted from 1, and a listed count gets a line in the log. With either variable unset, flips are
// only passed on and counted.
int presented_frames = 0;

bool listed(int frame)
{
    const char *list = std::getenv("ORBITRAK_RSS_FRAMES");
    if (list == nullptr)
        return false;
    // Commas on both sides make only whole numbers match: ",10,350," holds ",10," but not ",35,".
    std::string frames = std::string(",") + list + ",";
    return frames.find("," + std::to_string(frame) + ",") != std::string::npos;
}

long resident_kilobytes()
{
    // Stays -1 if the status file cannot be opened or has no VmRSS line.
    long kilobytes = -1;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmRSS:", 6) == 0)
                kilobytes = std::strtol(line + 6, nullptr, 10);
        std::fclose(status);
    }
    return kilobytes;
}

} // namespace

extern "C" int SDL_Flip(SDL_Surface *screen)
{
    // Looked up once, on the first call; RTLD_NEXT skips this definition, which would otherwise
    // call itself.
    static int (*real_flip)(SDL_Surface *) =
        reinterpret_cast<int (*)(SDL_Surface *)>(dlsym(RTLD_NEXT, "SDL_Flip"));
    int result = real_flip(screen);
    ++presented_frames;
    const char *log = std::getenv("ORBITRAK_RSS_LOG");
    if (log != nullptr && listed(presented_frames)) {
        if (FILE *file = std::fopen(log, "a")) {
            std::fprintf(file, "%d %ld\n", presented_frames, resident_kilobytes());
            std::fclose(file);
        }
    }
    return result;
}
