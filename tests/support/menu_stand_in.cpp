// Stands in for the device's menu program in the end-to-end tests: records how
// it was started into the file named by ORBITRAK_MENU_RECORD, one item a line:
//   arg <argument>        each argument, argument zero first
//   cwd <folder>          the working directory
//   env <NAME=value>      each environment entry
//   sigign <hex mask>     the ignored signals, as /proc/self/status shows them
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

extern char **environ;

namespace {

std::string ignored_signals()
{
    std::ifstream status("/proc/self/status");
    const std::string key = "SigIgn:";
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(line.find_first_not_of(" \t", key.size()));
    }
    return "";
}

} // namespace

int main(int argc, char **argv)
{
    const char *record_path = std::getenv("ORBITRAK_MENU_RECORD");
    if (record_path == nullptr)
        return 2;
    std::ofstream record(record_path);
    for (int i = 0; i < argc; ++i)
        record << "arg " << argv[i] << '\n';
    char folder[4096];
    record << "cwd " << (getcwd(folder, sizeof folder) ? folder : "?") << '\n';
    for (char **entry = environ; *entry != nullptr; ++entry)
        record << "env " << *entry << '\n';
    record << "sigign " << ignored_signals() << '\n';
    return record.good() ? 0 : 3;
}
