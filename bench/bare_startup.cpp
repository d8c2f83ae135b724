// The floor of the program's start-up: the same SDL, text and mixer start-up
// calls and the same title screen, made directly, then one frame presented.
// bench/run.sh times both from the start of the process to their first flip.
#include "floor.h"

#include <cstdio>
#include <cstdlib>

int main(int, char **)
{
    floor_start_up();
    std::fflush(stdout);
    std::_Exit(0);
}
