// How a desktop user leaves: the window's close button or Escape, as at the
// end of the show, or a signal from the terminal or another program, which
// stops the program at once.
#include "desktop.h"
#include "lifecycle.h"
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

static const int leaving_signals[] = {SIGINT, SIGTERM, SIGHUP};
static const int leaving_signal_count = sizeof leaving_signals / sizeof leaving_signals[0];
static struct sigaction inherited_actions[leaving_signal_count];
static struct sigaction inherited_alarm_action;
static struct sigaction inherited_broken_pipe_action;
static bool signals_taken = false; // a stop before the start has nothing to give back

// The handler only records the signal and wakes the wait (its pipe); the poll
// and the present act on it. Acting in the handler (SDL's own pushes a quit
// event) takes the event queue's lock, and deadlocks when the signal lands
// while it is held.
static volatile sig_atomic_t pending_signal = 0;
static int signal_pipe[2] = {-1, -1};

// Ends the process by the signal at once, without the orderly release: for a
// second signal, or when the release has not ended the program by the
// deadline. Only async-signal-safe calls.
static void end_by_signal_now(int signal)
{
    struct sigaction default_action;
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    default_action.sa_flags = 0;
    sigaction(signal, &default_action, NULL);
    sigset_t only_this; // blocked while its own handler runs
    sigemptyset(&only_this);
    sigaddset(&only_this, signal);
    sigprocmask(SIG_UNBLOCK, &only_this, NULL);
    raise(signal);
}

static void record_signal(int signal)
{
    if (pending_signal != 0) {
        end_by_signal_now(pending_signal);
        return;
    }
    pending_signal = signal;
    int kept_errno = errno;
    if (write(signal_pipe[1], "", 1) < 0) {
        // A full pipe has woken the wait already.
    }
    struct itimerval deadline;
    deadline.it_interval.tv_sec = 0;
    deadline.it_interval.tv_usec = 0;
    deadline.it_value.tv_sec = 0;
    deadline.it_value.tv_usec = leaving_deadline_microseconds;
    setitimer(ITIMER_REAL, &deadline, NULL);
    errno = kept_errno;
}

static void end_at_deadline(int)
{
    end_by_signal_now(pending_signal);
}

static void install(int signal, void (*handler)(int))
{
    struct sigaction action;
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, NULL);
}

// A signal ignored when the program started stays ignored, as for a program
// started with nohup or as a shell's background job. SDL leaves alone a
// disposition it finds set. SIGPIPE is ignored: a display that closes the
// connection as the X library writes to it would end the program silently;
// ignored, the write fails, and SDL tries again or the program says so.
void platform_set_signal_handling()
{
    signals_taken = true;
    if (pipe(signal_pipe) == 0) {
        for (int end = 0; end < 2; ++end) {
            fcntl(signal_pipe[end], F_SETFL, O_NONBLOCK);
            fcntl(signal_pipe[end], F_SETFD, FD_CLOEXEC);
        }
    }
    sigaction(SIGALRM, NULL, &inherited_alarm_action);
    install(SIGALRM, end_at_deadline);
    sigaction(SIGPIPE, NULL, &inherited_broken_pipe_action);
    install(SIGPIPE, SIG_IGN);
    for (int i = 0; i < leaving_signal_count; ++i) {
        sigaction(leaving_signals[i], NULL, &inherited_actions[i]);
        if (inherited_actions[i].sa_handler != SIG_IGN) {
            install(leaving_signals[i], record_signal);
        }
    }
}

void platform_restore_signal_handling()
{
    if (!signals_taken) {
        return;
    }
    for (int i = 0; i < leaving_signal_count; ++i) {
        sigaction(leaving_signals[i], &inherited_actions[i], NULL);
    }
    struct itimerval none;
    none.it_interval.tv_sec = none.it_value.tv_sec = 0;
    none.it_interval.tv_usec = none.it_value.tv_usec = 0;
    setitimer(ITIMER_REAL, &none, NULL);
    sigaction(SIGALRM, &inherited_alarm_action, NULL);
    sigaction(SIGPIPE, &inherited_broken_pipe_action, NULL);
}

int signal_descriptor()
{
    return signal_pipe[0];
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
