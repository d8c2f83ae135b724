// The command line. The desktop program answers --help and --version (an
// answer it cannot write is one line and status 1), takes --scale N and
// --fullscreen, ends its options at --, and stops on anything else before any
// window opens: one line naming the bad option or argument, the usage, status
// 2. The device's menu starts programs without arguments; the device build
// reads none.
#include "process_checks.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const int bad_usage_status = 2;
const int unwritten_status = 1;
const char full_device[] = "/dev/full"; // every write fails: no space left
const char usage_line[] = "Usage: orbitrak [--scale N] [--fullscreen] [--help] [--version]";

enum class Outcome {
    help,      // usage and options on standard output, status 0
    version,   // "orbitrak VERSION" on standard output, status 0
    rejected,  // a line naming the argument and the usage on standard error, status 2
    unwritten, // the answer's output is full: a line saying so on standard error, status 1
    runs,      // the whole show
};

struct CommandLineCase {
    const char *name;
    std::vector<std::string> arguments;
    Outcome desktop_outcome;
    const char *named; // for a rejection: what its line quotes
    int window_width;  // for a run: the width of the window it presents, 0 unchecked
    const char *output_device = nullptr; // standard output onto it, instead of a file read back
};

void PrintTo(const CommandLineCase &row, std::ostream *out)
{
    *out << row.name;
}

const CommandLineCase command_line_cases[] = {
    {"Help", {"--help"}, Outcome::help, "", 0},
    {"Version", {"--version"}, Outcome::version, "", 0},
    {"ScaleZero", {"--scale", "0"}, Outcome::rejected, "'0'", 0},
    {"ScaleNine", {"--scale", "9"}, Outcome::rejected, "'9'", 0},
    {"ScaleNotANumber", {"--scale", "x"}, Outcome::rejected, "'x'", 0},
    {"ScalePartlyANumber", {"--scale=2x"}, Outcome::rejected, "'2x'", 0},
    {"ScaleWithoutNumber", {"--scale"}, Outcome::rejected, "'--scale'", 0},
    {"UnknownOption", {"--bogus"}, Outcome::rejected, "'--bogus'", 0},
    // An argument is echoed as one printable line, its control bytes escaped.
    {"UnknownOptionOfControlBytes", {"--\x1b[2J\n"}, Outcome::rejected, "'--\\x1b[2J\\x0a'", 0},
    {"ScaleOfControlBytes", {"--scale", "\x1b[2J"}, Outcome::rejected, "'\\x1b[2J'", 0},
    {"StrayArgument", {"satellite.png"}, Outcome::rejected, "'satellite.png'", 0},
    {"BadOptionBeforeHelp", {"--bogus", "--help"}, Outcome::rejected, "'--bogus'", 0},
    {"HelpIntoFullOutput", {"--help"}, Outcome::unwritten, "", 0, full_device},
    {"VersionIntoFullOutput", {"--version"}, Outcome::unwritten, "", 0, full_device},
    // What follows "--" is an operand, and the program takes none.
    {"OperandAfterEndOfOptions", {"--", "--help"}, Outcome::rejected, "'--help'", 0},
    {"EndOfOptions", {"--scale", "2", "--"}, Outcome::runs, "", 640},
    {"ScaleTwo", {"--scale", "2"}, Outcome::runs, "", 640},
    {"ScaleThreeJoined", {"--scale=3"}, Outcome::runs, "", 960},
    {"ScaleEight", {"--scale", "8"}, Outcome::runs, "", 2560},
    // The desktop's size depends on the driver; SDL may flip once of its own
    // when it sets a fullscreen mode, before the title.
    {"Fullscreen", {"--fullscreen"}, Outcome::runs, "", 0},
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersRunsOrRejects)
{
    const CommandLineCase &row = GetParam();
    // The device build reads no arguments: with any of them, the show runs.
    const Outcome outcome = desktop_build() ? row.desktop_outcome : Outcome::runs;
    RunFolder folder(std::string("command-line-") + row.name);
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_AFTER"] = presses_after_title_and_result();
    StartOptions options;
    options.arguments = row.arguments;
    options.capture_stderr = true;
    if (row.output_device != nullptr)
        options.stdout_device = row.output_device;

    ProgramExit ended = run_program(folder.work, variables, run_bound, options);

    ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
    const std::vector<LoggedFrame> frames = read_frame_log(folder.frame_log);
    const size_t presented = frames.size();
    std::vector<std::string> errors = output_lines(ended.errors);
    switch (outcome) {
    case Outcome::help:
        EXPECT_EQ(ended.status, 0);
        EXPECT_EQ(output_lines(ended.output).at(0), usage_line);
        for (const char *option : {"--scale N", "--fullscreen", "--help", "--version"})
            EXPECT_NE(ended.output.find(option), std::string::npos) << option;
        EXPECT_EQ(ended.errors, "");
        EXPECT_EQ(presented, 0u);
        break;
    case Outcome::version:
        EXPECT_EQ(ended.status, 0);
        EXPECT_EQ(ended.output, std::string("orbitrak ") + ORBITRAK_VERSION + "\n");
        EXPECT_EQ(ended.errors, "");
        EXPECT_EQ(presented, 0u);
        break;
    case Outcome::rejected:
        EXPECT_EQ(ended.status, bad_usage_status);
        EXPECT_EQ(ended.output, "") << "nothing started, not even the console line";
        ASSERT_EQ(errors.size(), 2u) << ended.errors;
        EXPECT_EQ(errors[0].rfind("orbitrak: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(row.named), std::string::npos) << errors[0];
        EXPECT_EQ(errors[1], usage_line);
        EXPECT_EQ(presented, 0u);
        break;
    case Outcome::unwritten:
        EXPECT_EQ(ended.status, unwritten_status);
        ASSERT_EQ(errors.size(), 1u) << ended.errors;
        EXPECT_EQ(errors[0].rfind("orbitrak: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(std::strerror(ENOSPC)), std::string::npos) << errors[0];
        EXPECT_EQ(presented, 0u);
        break;
    case Outcome::runs:
        EXPECT_EQ(ended.status, 0) << ended.errors;
        if (row.output_device == nullptr) { // the console line is lost in a full output
            EXPECT_EQ(output_lines(ended.output), std::vector<std::string>{console_line});
        }
        const int width = desktop_build() ? row.window_width : 320;
        if (width > 0) {
            EXPECT_EQ(presented, static_cast<size_t>(run_frame_count));
            for (const LoggedFrame &frame : frames)
                ASSERT_EQ(frame.width, width) << "frame " << frame.frame;
        } else {
            EXPECT_GE(presented, static_cast<size_t>(run_frame_count));
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, testing::ValuesIn(command_line_cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
