// A process test that fails shows, after its failure, what the programs it
// started wrote on standard error (a library's complaint, a sanitizer's
// report), even where the test captured it to read it.
#include "process_checks.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Runs a command through the shell; all it writes, standard error included.
std::string output_of(const std::string &command)
{
    std::string output;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

} // namespace

TEST(DesktopErrorsShown, AfterAFailedTestTheProgramsStandardErrorIsInItsOutput)
{
    std::string output = output_of(ORBITRAK_FAILING_ON_PURPOSE);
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
