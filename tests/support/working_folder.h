// A scratch working folder for in-process tests: the program reads its files
// from the working directory, so the test changes into the folder for its life.
#ifndef ORBITRAK_WORKING_FOLDER_H
#define ORBITRAK_WORKING_FOLDER_H

#include "program_process.h"

#include <filesystem>
#include <string>

struct WorkingFolder {
    explicit WorkingFolder(const std::string &name)
        : scratch(name), previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(scratch.path);
    }
    ~WorkingFolder()
    {
        std::filesystem::current_path(previous);
    }
    ScratchFolder scratch;
    std::filesystem::path previous;
};

#endif
