// Orbitrak: a pretend satellite receiver for the GP2X.
#include "button_wait.h"
#include "lifecycle.h"
#include "platform.h"
#include "search_show.h"

int main(int argc, char **argv)
{
    platform_prepare_process(argc, argv);
    open_media();
    show_title_screen();
    wait_for_button();
    search_show();
    return_to_menu();
    return 0; // reached only when the menu could not be started
}
