// A scratch working folder for in-process tests: the program reads its files
// from the working directory, so the test changes into the folder for its life.
// It holds the shipped font and the test picture (test_picture.h) as the
// satellite picture.
#ifndef ORBITRAK_WORKING_FOLDER_H
#define ORBITRAK_WORKING_FOLDER_H

#include "program_process.h"
#include "test_picture.h"

#include <filesystem>
#include <string>

struct WorkingFolder {
    explicit WorkingFolder(const std::string &name)
        : scratch(name), previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(scratch.path);
        std::filesystem::copy_file(data_dir() / "arial.ttf", "arial.ttf");
        picture_saved = make_test_picture().save("satellite.png");
    }
    ~WorkingFolder()
    {
        std::filesystem::current_path(previous);
    }
    ScratchFolder scratch;
    std::filesystem::path previous;
    bool picture_saved = false;
};

#endif
