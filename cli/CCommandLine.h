#pragma once

#include "engine/core/CJobOptions.h"

#include <span>
#include <string>
#include <vector>

// tavro-cli's command line. Its options are one table (Options()): how each is typed, what
// --help says of it and what it sets; the help, the man page check and the completion check
// read that table. The command line is read with getopt_long, in GNU order: options and
// operands in any order, "--" ends the options; long options only by their full names.
// Numbers and names go through the rules the wizard uses (COptionRules); the whole set of
// options is then checked by the engine's rules (CJobOptionsCheck), whatever the order of the
// options that made it.
class CCommandLine {
public:
    enum class Mode { Run, Help, Version };

    // What the options have said while the command line is read (defined in CCommandLine.cpp).
    struct Reading;

    struct Option {
        const char* name;     // typed "--name", "--name ARG" or "--name=ARG"
        char shortName;       // typed "-x", "-x ARG" or "-xARG"; '\0' when there is none
        const char* argument; // how --help names the argument; nullptr for a switch
        const char* help;     // --help's text; a '\n' starts a line under the first
        // Takes the option with its argument; false, with `error` set, when the argument is bad.
        bool (*take)(Reading& reading, const std::string& argument, std::string& error);
    };

    // Every option, in the order --help lists them.
    static std::span<const Option> Options();

    // Parses argv; on a usage error returns false with `error` set.
    bool Parse(int argc, char** argv, std::string& error);

    // The help text: a usage line, then a line or more for each option of the table.
    static std::string Help();

    Mode mode = Mode::Run;
    bool quiet = false;
    bool json = false;
    CJobOptions options;

private:
    // The options in any order; the operands (argv's other words) in `operands`.
    bool ReadOptions(int argc, char** argv, Reading& reading, std::vector<std::string>& operands,
                     std::string& error);
    // Options that set one field together, or that exclude each other.
    bool Combine(const Reading& reading, std::string& error);
    // The input list, or the lists to merge.
    bool TakeOperands(const std::vector<std::string>& operands, std::string& error);
    // The rules of the whole set (the engine's), then what '-' may stand for.
    bool CheckRun(std::string& error) const;
};
