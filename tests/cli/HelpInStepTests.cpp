// The man page and the bash completion name every option that --help lists. They may name more
// (options on their way into the program), never less.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace {

const std::string kSourceDir = TAVRO_SOURCE_DIR;

// Long options (--name) and short ones (-x) that stand as words of their own in `text`.
std::set<std::string> OptionsIn(const std::string& text)
{
    static const std::regex option(R"((?:^|[^\w-])(--[A-Za-z][\w-]*|-[A-Za-z](?![\w-])))");
    std::set<std::string> options;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        options.insert((*it)[1]);
    return options;
}

std::set<std::string> OptionsInHelp()
{
    auto help = test::RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    return OptionsIn(help.out);
}

// The man page as its reader sees it: comments and font changes dropped, "\-" written as "-".
std::string ManPageText(const std::string& roff)
{
    std::string text = std::regex_replace(roff, std::regex(R"(\\".*)"), "");
    text = std::regex_replace(text, std::regex(R"(\\f(\[[^\]]*\]|\(..|.))"), "");
    text = std::regex_replace(text, std::regex(R"(\\[&%])"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// What the installed completion offers for the word "-", one word a line, read from a bash that
// sourced the script alone and called the function it registered for tavro-cli.
std::string CompletionsForDash(const std::string& script, int& status)
{
    const std::string command =
        "bash --norc --noprofile -c '. \"$0\" && line=$(complete -p tavro-cli) && fn=${line#*-F } && "
        "COMP_WORDS=(tavro-cli -) COMP_CWORD=1 && ${fn%% *} tavro-cli - tavro-cli && "
        "printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" + script + "'";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

TEST(CliDocs, HelpOptionsAreFound)
{
    auto options = OptionsInHelp();
    for (const char* option : {"-o", "--output", "-q", "--quiet", "--split-count", "--help", "--version"})
        EXPECT_TRUE(options.count(option)) << option;
    // Words with inner hyphens and a lone "-" are not options.
    EXPECT_EQ(OptionsIn("tavro-cli e-mail - '-' -o - -x, --y-z"),
              (std::set<std::string>{"-o", "-x", "--y-z"}));
}

TEST(CliDocs, ManPageNamesEveryOptionOfTheHelp)
{
    std::string roff = test::ReadFile(kSourceDir + "/docs/man/tavro-cli.1.in");
    ASSERT_FALSE(roff.empty());
    auto named = OptionsIn(ManPageText(roff));
    for (const auto& option : OptionsInHelp())
        EXPECT_TRUE(named.count(option)) << option << " is missing from docs/man/tavro-cli.1.in";
}

TEST(CliDocs, CompletionOffersEveryOptionOfTheHelp)
{
    int status = 0;
    std::string offered = CompletionsForDash(kSourceDir + "/cli/completion/tavro-cli.bash", status);
    ASSERT_EQ(status, 0) << offered;
    std::set<std::string> words;
    for (std::size_t begin = 0, end; (end = offered.find('\n', begin)) != std::string::npos; begin = end + 1)
        words.insert(offered.substr(begin, end - begin));
    for (const auto& option : OptionsInHelp())
        EXPECT_TRUE(words.count(option)) << option << " is not offered by cli/completion/tavro-cli.bash";
}

} // namespace
