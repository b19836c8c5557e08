// tavro-cli: the list engine from a terminal or a script.

#include "CCliRun.h"
#include "CCommandLine.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A standard descriptor the caller closed would be taken by the first file the run opens, and
// the results written into it. It gets /dev/null instead, opened so that writing to it fails
// (EBADF) as writing to the closed descriptor would.
void HoldStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    HoldStandardDescriptors();
    CCommandLine cl;
    std::string error;
    if (!cl.Parse(argc, argv, error)) {
        std::fprintf(stderr, "tavro-cli: %s\nTry 'tavro-cli --help' for more information.\n", error.c_str());
        return 2;
    }
    if (cl.mode == CCommandLine::Mode::Help) {
        std::fputs(CCommandLine::Help().c_str(), stdout);
        return 0;
    }
    if (cl.mode == CCommandLine::Mode::Version) {
        std::printf("tavro-cli %s\n", TAVRO_VERSION);
        return 0;
    }
    return CCliRun(std::move(cl)).Execute();
}
