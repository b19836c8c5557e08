// The help, the man page and the bash completion name every option of tavro-cli's option
// table. The man page and the completion may name more (options on their way into the
// program), never less; the completion knows which options take an argument.

#include "CCommandLine.h"
#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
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

// Every spelling the table accepts: --name, and -x where there is a short name.
std::set<std::string> OptionsInTable()
{
    std::set<std::string> options;
    for (const CCommandLine::Option& o : CCommandLine::Options()) {
        options.insert(std::string("--") + o.name);
        if (o.shortName != '\0')
            options.insert(std::string("-") + o.shortName);
    }
    return options;
}

// The man page as its reader sees it: comments and font changes dropped, "\-" written as "-".
std::string ManPageText(const std::string& roff)
{
    std::string text = std::regex_replace(roff, std::regex(R"(\\".*)"), "");
    text = std::regex_replace(text, std::regex(R"(\\f(\[[^\]]*\]|\(..|.))"), "");
    text = std::regex_replace(text, std::regex(R"(\\[&%])"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// What the installed completion offers for the last of `words` (after "tavro-cli"), one word a
// line, read from a bash that sourced the script alone and called the function it registered.
std::string Completions(const std::string& script, const std::vector<std::string>& words, int& status)
{
    std::string array = "tavro-cli";
    for (const auto& word : words)
        array += " " + word;
    const std::string command =
        "bash --norc --noprofile -c '. \"$0\" && line=$(complete -p tavro-cli) && fn=${line#*-F } && "
        "COMP_WORDS=(" + array + ") COMP_CWORD=" + std::to_string(words.size()) +
        " && ${fn%% *} tavro-cli \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\" && "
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

std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.insert(text.substr(begin, end - begin));
    lines.erase("");
    return lines;
}

const std::string kCompletion = kSourceDir + "/cli/completion/tavro-cli.bash";

TEST(CliDocs, HelpListsEveryOptionOfTheTable)
{
    auto help = test::RunCli({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(OptionsIn(help.out), OptionsInTable());
    for (const CCommandLine::Option& o : CCommandLine::Options()) {
        // The option with its argument's name, then the first line of its text.
        std::string entry = std::string("--") + o.name + (o.argument ? std::string(" ") + o.argument : "");
        std::string first(o.help, std::strcspn(o.help, "\n"));
        EXPECT_NE(help.out.find(entry), std::string::npos) << entry;
        EXPECT_NE(help.out.find(first + "\n"), std::string::npos) << first;
    }
    // Words with inner hyphens and a lone "-" are not options.
    EXPECT_EQ(OptionsIn("tavro-cli e-mail - '-' -o - -x, --y-z"),
              (std::set<std::string>{"-o", "-x", "--y-z"}));
}

TEST(CliDocs, ManPageNamesEveryOptionOfTheTable)
{
    std::string roff = test::ReadFile(kSourceDir + "/docs/man/tavro-cli.1.in");
    ASSERT_FALSE(roff.empty());
    auto named = OptionsIn(ManPageText(roff));
    for (const auto& option : OptionsInTable())
        EXPECT_TRUE(named.count(option)) << option << " is missing from docs/man/tavro-cli.1.in";
}

TEST(CliDocs, CompletionOffersEveryOptionOfTheTable)
{
    int status = 0;
    std::string offered = Completions(kCompletion, {"-"}, status);
    ASSERT_EQ(status, 0) << offered;
    const std::set<std::string> words = Lines(offered);
    for (const auto& option : OptionsInTable())
        EXPECT_TRUE(words.count(option)) << option << " is not offered by cli/completion/tavro-cli.bash";
}

TEST(CliDocs, CompletionOffersNoOptionWhereAnArgumentIsDueOrAfterDoubleDash)
{
    const std::set<std::string> all = OptionsInTable();
    for (const CCommandLine::Option& o : CCommandLine::Options()) {
        int status = 0;
        const std::string word = std::string("--") + o.name;
        const std::set<std::string> words = Lines(Completions(kCompletion, {word, "-"}, status));
        ASSERT_EQ(status, 0) << word;
        // After a switch the options are offered again; after an option that takes an argument,
        // none of them (its values, file names or nothing).
        const bool offersOptions = words.count("--output") > 0;
        EXPECT_EQ(offersOptions, o.argument == nullptr) << word;
        for (const auto& w : words)
            EXPECT_TRUE(o.argument == nullptr || !all.count(w)) << word << " then " << w;
    }
    // After "--" only input lists follow.
    int status = 0;
    const std::set<std::string> words = Lines(Completions(kCompletion, {"--json", "--", "-"}, status));
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(words.count("--output"));
}

} // namespace
