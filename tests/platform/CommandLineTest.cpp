// The small programs' one command-line reading: options with and without
// values in every spelling, words in order, "--", help and version, the
// problems named by the word that was wrong, and numbers read whole.
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Problem = cmdline::Reading::Problem;

// Each entry holds the long name, the short letter or 0 for none, and whether a value follows. One
// name is the beginning of another, "output" and "output-format", so matching by prefix would show
// up as a wrong option.
const std::vector<cmdline::Option> kTable = {
    {"port", 'p', true},
    {"json", 0, false},
    {"quiet", 'q', false},
    {"output", 'o', true},
    {"output-format", 0, true},
};

// A reading as one line: "port=3 json #word", or "!WORD" for a problem.
std::string Shown(const cmdline::Reading& r)
{
    // An item holds its option as an index into the table, so this works only for readings made
    // with kTable. The marks for help, version and problems bring their own leading space, which
    // is why "-V" alone gives " VERSION".
    std::string text;
    for (const cmdline::Item& item : r.items)
        text += (text.empty() ? "" : " ") +
                (item.IsWord() ? "#" + item.value
                               : std::string(kTable[static_cast<std::size_t>(item.option)].name) +
                                     (kTable[static_cast<std::size_t>(item.option)].takesValue ? "=" + item.value : ""));
    if (r.help)
        text += " HELP";
    if (r.version)
        text += " VERSION";
    if (!r)
        text += " !" + r.word;
    return text;
}

TEST(CommandLine, ReadsOptionsAndWordsInEverySpelling)
{
    // In "-qp5", q takes no value, so reading goes on to p, which takes the rest, "5". An option
    // that needs a value takes the next word even if it starts with a dash, as in "--output
    // -x.cfg". The first "--" ends the options and a second one is a plain word. Help and version
    // stop the reading, so "--frob" after "-h" is no problem and "--version -h" shows the version
    // alone.
    const struct {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{}, ""},
        {{"upload", "--port=3", "--json"}, "#upload port=3 json"},
        {{"upload", "--port", "3"}, "#upload port=3"},
        {{"-p", "3", "-p4", "-qp5"}, "port=3 port=4 quiet port=5"},
        {{"--port="}, "port="},
        {{"--output", "-x.cfg"}, "output=-x.cfg"},
        {{"a", "--quiet", "b", "-", "c"}, "#a quiet #b #- #c"},
        {{"show", "--", "-odd.cfg", "--json", "--"}, "#show #-odd.cfg #--json #--"},
        {{"--json", "--"}, "json"},
        {{"--output-format", "x", "--output", "y"}, "output-format=x output=y"},
        {{"upload", "-h", "--frob"}, "#upload HELP"},
        {{"--json", "--help"}, "json HELP"},
        {{"-V"}, " VERSION"},
        {{"--version", "-h"}, " VERSION"},
        {{"--", "--help"}, "#--help"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        EXPECT_EQ(Shown(cmdline::Read(c.args, kTable)), c.shown) << joined;
    }
}

TEST(CommandLine, NamesTheWordThatWasWrong)
{
    // The word reported is the option without its value, so "--frob=1" names "--frob". In a
    // cluster it is the one letter at fault, with a dash: "-qz" names "-z", because q was read
    // without trouble.
    const struct {
        std::vector<std::string> args;
        Problem problem;
        std::string word;
        std::string message;
    } cases[] = {
        {{"upload", "--frob"}, Problem::UnknownOption, "--frob", "unknown option --frob"},
        {{"--frob=1"}, Problem::UnknownOption, "--frob", "unknown option --frob"},
        {{"-z"}, Problem::UnknownOption, "-z", "unknown option -z"},
        {{"-qz"}, Problem::UnknownOption, "-z", "unknown option -z"},
        {{"-1"}, Problem::UnknownOption, "-1", "unknown option -1"},
        // Long names are written out whole, even where only one would fit.
        {{"--po", "3"}, Problem::UnknownOption, "--po", "unknown option --po"},
        {{"--outp=x"}, Problem::UnknownOption, "--outp", "unknown option --outp"},
        {{"--hel"}, Problem::UnknownOption, "--hel", "unknown option --hel"},
        {{"upload", "--port"}, Problem::MissingValue, "--port", "--port needs a value"},
        {{"-qp"}, Problem::MissingValue, "-p", "-p needs a value"},
        {{"--json=yes"}, Problem::ValueNotTaken, "--json", "--json takes no value"},
        {{"--help=me"}, Problem::ValueNotTaken, "--help", "--help takes no value"},
    };
    for (const auto& c : cases) {
        const cmdline::Reading r = cmdline::Read(c.args, kTable);
        EXPECT_FALSE(r) << c.args[0];
        EXPECT_EQ(r.problem, c.problem) << c.args[0];
        EXPECT_EQ(r.word, c.word) << c.args[0];
        EXPECT_EQ(r.Message(), c.message) << c.args[0];
    }
}

TEST(CommandLine, ReadsAgainFromTheStartEachTime)
{
    // A reading that stopped half-way through a cluster leaves nothing behind.
    EXPECT_FALSE(cmdline::Read({"-qzq"}, kTable));
    // The reading before stopped at z with one more q to come. If that place were remembered
    // between calls, this one would begin in the middle of a word.
    EXPECT_EQ(Shown(cmdline::Read({"-q", "word"}, kTable)), "quiet #word");
    EXPECT_EQ(Shown(cmdline::Read({"--", "x"}, kTable)), "#x");
    EXPECT_EQ(Shown(cmdline::Read({"y", "-q"}, kTable)), "#y quiet");
}

TEST(CommandLine, WholeNumbersAreDigitsOnlyAndInRange)
{
    constexpr long long kMax = std::numeric_limits<long long>::max();
    // Both limits belong to the range: 255 passes for 1 to 255, while 0 and 256 do not. A leading
    // zero does not mean octal, so "010" is 10. With hex set, "0x10" is 16, but digits without the
    // prefix stay decimal, so "58" is 58. A number too large for long long gives no value instead
    // of being cut down to the limit.
    const struct {
        const char* text;
        long long least, most;
        bool hex;
        std::optional<long long> value;
    } cases[] = {
        {"3", 1, 255, false, 3},
        {"255", 1, 255, false, 255},
        {"010", 0, 255, false, 10},
        {"0", 1, 255, false, std::nullopt},
        {"256", 1, 255, false, std::nullopt},
        {"3x", 1, 255, false, std::nullopt},
        {"0x10", 0, 255, false, std::nullopt},
        {" 3", 0, 255, false, std::nullopt},
        {"3 ", 0, 255, false, std::nullopt},
        {"+3", 0, 255, false, std::nullopt},
        {"-3", 0, 255, false, std::nullopt},
        {"-3", -10, 10, false, -3},
        {"", 0, 255, false, std::nullopt},
        {"1e3", 0, kMax, false, std::nullopt},
        {"inf", 0, kMax, false, std::nullopt},
        {"9223372036854775807", 0, kMax, false, kMax},
        {"9223372036854775808", 0, kMax, false, std::nullopt},
        {"99999999999999999999999", 0, kMax, false, std::nullopt},
        {"0x10", 0, 255, true, 16},
        {"0XfF", 0, 255, true, 255},
        {"0x100", 0, 255, true, std::nullopt},
        {"0x", 0, 255, true, std::nullopt},
        {"0x-1", -10, 255, true, std::nullopt},
        {"0xg", 0, 255, true, std::nullopt},
        {"58", 0, 0xFFFF, true, 58},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cmdline::WholeNumber(c.text, c.least, c.most, c.hex), c.value) << c.text;
}

TEST(CommandLine, DecimalNumbersAreWrittenOutAndInRange)
{
    // A digit is needed on at least one side of the point, so ".5" and "5." pass and "." does not.
    // Exponents, hex, inf and nan are refused although strtod would take them. The 400 nines are
    // more than a double can hold and must give no value, not infinity.
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"4", 4.0},     {"2.5", 2.5},          {".5", 0.5},           {"5.", 5.0},
        {"0", 0.0},     {"inf", std::nullopt}, {"nan", std::nullopt}, {"infinity", std::nullopt},
        {"0x10", std::nullopt}, {"1e3", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt},
        {"", std::nullopt},     {".", std::nullopt},   {"1.2.3", std::nullopt}, {"soon", std::nullopt},
        {"4 ", std::nullopt},   {"1000001", std::nullopt},
        {std::string(400, '9'), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cmdline::DecimalNumber(c.text, 0, 1e6), c.value) << c.text;
    // The minus sign itself is allowed: "-1" above gives no value because that range starts at 0,
    // while here -2.5 lies between -10 and 10.
    EXPECT_EQ(cmdline::DecimalNumber("-2.5", -10, 10), -2.5);
}

}  // namespace
