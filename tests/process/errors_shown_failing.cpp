// Fails on purpose, for errors_shown_test: starts the desktop program with an
// option it rejects, its standard error captured, then reports a failure.
#include "process_checks.h"

#include <gtest/gtest.h>

TEST(FailingOnPurpose, AfterTheProgramComplained)
{
    RunFolder folder("failing-on-purpose");
    StartOptions options;
    options.capture_stderr = true;
    options.arguments = {"--no-such-option"};
    run_program(folder.work, folder.without_menu(), run_bound, options);
    ADD_FAILURE() << "failing on purpose";
}
