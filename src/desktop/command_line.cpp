// The desktop program's command line: the window's scale, fullscreen, and the
// usual questions. A bad option stops the program before any window opens.
#include "desktop.h"
#include "printable.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int scale_option = 0;
bool fullscreen_option = false;

static const char program_name[] = "orbitrak";
static const char program_version[] = ORBITRAK_VERSION;
static const char usage_line[] = "Usage: orbitrak [--scale N] [--fullscreen] [--help] [--version]";
static const int bad_usage_status = 2;

static void print_help()
{
    printf("%s\n"
           "A pretend satellite receiver, as on the GP2X handheld. Keys stand in for its\n"
           "buttons: any key, a click or a tap carries the show on. Escape or the\n"
           "window's close button leaves, F11 toggles fullscreen.\n"
           "\n"
           "  --scale N     show every pixel as an N x N block, N from 1 to %d\n"
           "                (default: the largest whose window fits the desktop)\n"
           "  --fullscreen  start in fullscreen\n"
           "  --help        show this help and exit\n"
           "  --version     show the version and exit\n",
           usage_line, largest_scale);
}

// Ends the program after an answer on standard output. An answer that could
// not be written, as into a full disk, is a failure, with one line saying why:
// the last write's reason, as nothing runs between it and the check.
static void end_after_answer() __attribute__((noreturn));
static void end_after_answer()
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: cannot write to standard output (%s)\n", program_name,
                strerror(errno));
        exit(EXIT_FAILURE);
    }
    exit(EXIT_SUCCESS);
}

// The line naming what is wrong has been written; the usage follows it.
static void stop_on_bad_usage() __attribute__((noreturn));
static void stop_on_bad_usage()
{
    fprintf(stderr, "%s\n", usage_line);
    exit(bad_usage_status);
}

static void reject(const char *problem, const char *argument) __attribute__((noreturn));
static void reject(const char *problem, const char *argument)
{
    fprintf(stderr, "%s: %s '%s'\n", program_name, problem, printable(argument).c_str());
    stop_on_bad_usage();
}

static int read_scale(const char *text)
{
    char *end = NULL;
    long scale = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || scale < 1 || scale > largest_scale) {
        fprintf(stderr, "%s: --scale takes a whole number from 1 to %d, not '%s'\n", program_name,
                largest_scale, printable(text).c_str());
        stop_on_bad_usage();
    }
    return static_cast<int>(scale);
}

void read_command_line(int argc, char **argv)
{
    const char scale_prefix[] = "--scale=";
    bool options_ended = false; // by "--": what follows are operands, and the program takes none
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (options_ended || argument[0] != '-') {
            reject("unexpected argument", argument);
        } else if (strcmp(argument, "--") == 0) {
            options_ended = true;
        } else if (strcmp(argument, "--help") == 0) {
            print_help();
            end_after_answer();
        } else if (strcmp(argument, "--version") == 0) {
            printf("%s %s\n", program_name, program_version);
            end_after_answer();
        } else if (strcmp(argument, "--fullscreen") == 0) {
            fullscreen_option = true;
        } else if (strcmp(argument, "--scale") == 0) {
            if (i + 1 == argc) {
                reject("a number must follow", argument);
            }
            scale_option = read_scale(argv[++i]);
        } else if (strncmp(argument, scale_prefix, sizeof scale_prefix - 1) == 0) {
            scale_option = read_scale(argument + sizeof scale_prefix - 1);
        } else {
            reject("unknown option", argument);
        }
    }
}
