// tavro-cli: the list engine from a terminal or a script.

#include "CCliRun.h"
#include "CCommandLine.h"

#include <cstdio>

int main(int argc, char** argv)
{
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
