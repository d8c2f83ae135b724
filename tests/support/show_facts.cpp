// Prints what the checks outside the C++ tests need to know of the show, from
// the program's own constants and key map: the frames of a run, the lines it
// writes, the menu it hands back to, the button the test driver presses, the
// name of a saved frame and the key map's rows. Scripts read it as shell
// assignments, the web tests and the document checks as JSON:
//   show-facts --shell    name='value' lines, for eval
//   show-facts --json     one object with the same names
#include "buttons.h"
#include "constants.h"
#include "frame_numbers.h"
#include "saved_frames.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The buttons' names, as the device's documents and ours write them.
const char *const button_names[] = {
    "UP", "UPLEFT", "LEFT", "DOWNLEFT", "DOWN", "DOWNRIGHT", "RIGHT", "UPRIGHT", "START", "SELECT",
    "L",  "R",      "A",    "B",        "X",    "Y",         "VOLUP", "VOLDOWN", "CLICK"};
static_assert(sizeof button_names / sizeof button_names[0] == gp2x_button_count,
              "a name for each of the GP2X's buttons");

struct Fact {
    std::string name;
    std::string value;
    bool is_number;
};

Fact number(const std::string &name, int value)
{
    return {name, std::to_string(value), true};
}

Fact text(const std::string &name, const std::string &value)
{
    return {name, value, false};
}

std::vector<Fact> facts()
{
    return {
        number("title_frame", title_frame),
        number("first_show_frame", first_show_frame),
        number("last_locating_frame", first_found_frame - 1),
        // The picture of the locating: the satellite halfway across.
        number("halfway_locating_frame", first_show_frame - 1 + locating_frame_count / 2),
        number("first_found_frame", first_found_frame),
        number("last_show_frame", last_show_frame),
        number("result_frame", result_frame),
        number("run_frame_count", run_frame_count),
        number("locating_frame_count", locating_frame_count),
        number("found_frame_count", found_frame_count),
        number("show_frame_count", show_frame_count),
        number("mid_show_frame", frame_in_stage(Stage::show)),
        text("presses_after_title_and_result", presses_after_title_and_result()),
        text("saved_frame_format", saved_frame_format),
        text("console_line", console_line),
        text("display_failure_line", display_failure_line),
        text("menu_program", menu_program),
        text("menu_directory", menu_directory),
        number("pressed_button", button_start),
        text("pressed_button_name", button_names[button_start]),
        number("other_input_button", other_input_button),
        text("other_input_button_name", button_names[other_input_button]),
    };
}

std::string shell_quoted(const std::string &value)
{
    std::string quoted = "'";
    for (char c : value)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string json_string(const std::string &value)
{
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The key map as lines of "key name<TAB>button number<TAB>button name".
std::string key_map_lines()
{
    std::string lines;
    for (int i = 0; i < key_map_size; ++i) {
        lines += std::string(key_map[i].name) + "\t" + std::to_string(key_map[i].button) + "\t" +
                 button_names[key_map[i].button] + "\n";
    }
    return lines;
}

void print_shell()
{
    for (const Fact &fact : facts())
        std::printf("%s=%s\n", fact.name.c_str(), shell_quoted(fact.value).c_str());
    std::printf("key_map=%s\n", shell_quoted(key_map_lines()).c_str());
}

void print_json()
{
    std::printf("{\n");
    for (const Fact &fact : facts()) {
        std::printf("  %s: %s,\n", json_string(fact.name).c_str(),
                    fact.is_number ? fact.value.c_str() : json_string(fact.value).c_str());
    }
    std::printf("  \"buttons\": [");
    for (int button = 0; button < gp2x_button_count; ++button)
        std::printf("%s%s", button ? ", " : "", json_string(button_names[button]).c_str());
    std::printf("],\n  \"key_map\": [\n");
    for (int i = 0; i < key_map_size; ++i) {
        std::printf("    {\"key\": %s, \"sdl_key\": %d, \"button\": %d, \"button_name\": %s}%s\n",
                    json_string(key_map[i].name).c_str(), static_cast<int>(key_map[i].key),
                    static_cast<int>(key_map[i].button),
                    json_string(button_names[key_map[i].button]).c_str(),
                    i + 1 < key_map_size ? "," : "");
    }
    std::printf("  ]\n}\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--shell") == 0) {
        print_shell();
    } else if (argc == 2 && std::strcmp(argv[1], "--json") == 0) {
        print_json();
    } else {
        std::fprintf(stderr, "usage: show-facts --shell | --json\n");
        return 2;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
