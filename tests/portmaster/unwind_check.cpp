// Throws an exception through a few frames and catches it: in the handhelds'
// link (static libstdc++ and libgcc of Debian 11's cross compiler), the
// unwinder must find the program's unwind tables on its own. Exit status 0
// when the exception is caught with its message.
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

[[gnu::noinline]] int innermost(int depth)
{
    if (depth == 0)
        throw std::runtime_error("unwound");
    return innermost(depth - 1) + 1;
}

} // namespace

int main()
{
    try {
        std::printf("%d\n", innermost(5));
    } catch (const std::runtime_error &error) {
        std::printf("caught: %s\n", error.what());
        return std::string(error.what()) == "unwound" ? 0 : 1;
    }
    return 1;
}
