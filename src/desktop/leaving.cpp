// How a desktop user leaves: the window's close button or Escape, as at the
// end of the show, or a signal from the terminal or another program, which
// stops the program at once.
#include "desktop.h"
#include "lifecycle.h"
#include "platform.h"

#include <csignal>
#include <cstdio>

static const int leaving_signals[] = {SIGINT, SIGTERM, SIGHUP};
static const int leaving_signal_count = sizeof leaving_signals / sizeof leaving_signals[0];
static struct sigaction inherited_actions[leaving_signal_count];

// The handler only records the signal; the poll and the present act on it.
// Acting in the handler (SDL's own pushes a quit event) takes the event
// queue's lock, and deadlocks when the signal lands while it is held.
static volatile sig_atomic_t pending_signal = 0;

static void record_signal(int signal)
{
    pending_signal = signal;
}

// A signal ignored when the program started stays ignored, as for a program
// started with nohup or as a shell's background job. SDL leaves alone a
// disposition it finds set.
void platform_set_signal_handling()
{
    struct sigaction record;
    record.sa_handler = record_signal;
    sigemptyset(&record.sa_mask);
    record.sa_flags = SA_RESTART;
    for (int i = 0; i < leaving_signal_count; ++i) {
        sigaction(leaving_signals[i], NULL, &inherited_actions[i]);
        if (inherited_actions[i].sa_handler != SIG_IGN) {
            sigaction(leaving_signals[i], &record, NULL);
        }
    }
}

void platform_restore_signal_handling()
{
    for (int i = 0; i < leaving_signal_count; ++i) {
        sigaction(leaving_signals[i], &inherited_actions[i], NULL);
    }
}

// Ends by the signal itself, with its default action, so that a shell or
// `timeout` sees what ended the program (status 130 for Ctrl+C in a shell).
void leave_on_pending_signal()
{
    int received = pending_signal;
    if (received == 0) {
        return;
    }
    release_media();
    fflush(stdout);
    platform_restore_signal_handling(); // a signal that was recorded had its default action
    raise(received);
}
