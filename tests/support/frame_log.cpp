/*
 * Reads two whitespace-separated text logs back into structs. Both readers share one line splitter
 * and parse each line through its own string stream, so a malformed line is dropped without
 * upsetting the next. A log that cannot be opened gives an empty result, not an error.
 */
#include "frame_log.h"

#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The complete lines of a log: a line still being written has no newline yet
// and is left for later.
std::vector<std::string> complete_lines(const fs::path &log)
{
    std::ifstream in(log, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last newline is never pushed: "ab\ncd" yields only "ab".
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

} // namespace

std::vector<LoggedFrame> read_frame_log(const fs::path &log)
{
    std::vector<LoggedFrame> frames;
    for (const std::string &text : complete_lines(log)) {
        std::istringstream line(text);
        LoggedFrame frame;
        if (line >> frame.frame >> frame.monotonic >> frame.width >> frame.height >> frame.run >>
            frame.waiting)
            frames.push_back(frame);
    }
    return frames;
}

std::vector<int> frame_numbers(const std::vector<LoggedFrame> &frames)
{
    std::vector<int> numbers;
    for (const LoggedFrame &frame : frames)
        numbers.push_back(frame.frame);
    return numbers;
}

std::vector<LoggedPoll> read_poll_log(const fs::path &log)
{
    std::vector<LoggedPoll> polls;
    for (const std::string &text : complete_lines(log)) {
        std::istringstream line(text);
        std::string word;
        LoggedPoll poll;
        // All four fields must parse and the first must be "poll"; anything after them is ignored.
        if (line >> word >> poll.frame >> poll.monotonic >> poll.polls && word == "poll")
            polls.push_back(poll);
    }
    return polls;
}
