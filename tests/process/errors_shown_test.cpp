// A process test that fails shows, after its failure, what the programs it
// started wrote on standard error (a library's complaint, a sanitizer's
// report), even where the test captured it to read it.
#include "process_checks.h"

#include <gtest/gtest.h>

TEST(DesktopErrorsShown, AfterAFailedTestTheProgramsStandardErrorIsInItsOutput)
{
    // All it writes, standard error included.
    std::string output = run_command({ORBITRAK_FAILING_ON_PURPOSE}, run_bound, true).output;
    size_t failure = output.find("failing on purpose");
    size_t shown = output.find("--- standard error of a program this test started:\n"
                               "orbitrak: unknown option '--no-such-option'");
    ASSERT_NE(failure, std::string::npos) << output;
    EXPECT_NE(shown, std::string::npos) << output;
    EXPECT_GT(shown, failure) << "shown after the failure:\n" << output;
    EXPECT_NE(output.find("[  FAILED  ] FailingOnPurpose.AfterTheProgramComplained"),
              std::string::npos)
        << output;
}
