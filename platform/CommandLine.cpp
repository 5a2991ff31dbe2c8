#include "platform/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>

namespace cmdline {
namespace {

// getopt_long's answers for the table's options: past every letter.
constexpr int kFirstOption = 1000;

bool StartsWith(const std::string& text, const char* head)
{
    return text.rfind(head, 0) == 0;
}

// "--name" of a written long option, without its "=value".
std::string LongName(const std::string& written)
{
    return written.substr(0, written.find('='));
}

}  // namespace

std::string Reading::Message() const
{
    switch (problem) {
    case Problem::None: break;
    case Problem::UnknownOption: return "unknown option " + word;
    case Problem::MissingValue: return word + " needs a value";
    case Problem::ValueNotTaken: return word + " takes no value";
    }
    return std::string();
}

Reading Read(const std::vector<std::string>& args, const std::vector<Option>& options)
{
    std::vector<std::string> words = args;
    words.insert(words.begin(), "program");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // "+": stop at the first word instead of moving words to the end, so the
    // words keep their order and POSIXLY_CORRECT changes nothing; ":": a
    // missing value is told apart from an unknown option.
    std::string letters = "+:hV";
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        longOptions.push_back({o.name, o.takesValue ? required_argument : no_argument, nullptr,
                               kFirstOption + static_cast<int>(i)});
        if (o.letter)
            letters += std::string(1, o.letter) + (o.takesValue ? ":" : "");
    }
    longOptions.push_back({"help", no_argument, nullptr, 'h'});
    longOptions.push_back({"version", no_argument, nullptr, 'V'});
    longOptions.push_back({nullptr, 0, nullptr, 0});

    Reading reading;
    const auto fail = [&](Reading::Problem problem, const std::string& word) {
        reading.problem = problem;
        reading.word = word;
        return reading;
    };
    opterr = 0;
    optind = 0;  // 0, not 1: glibc starts its scan afresh, whatever an earlier reading left
    for (;;) {
        // The word getopt looks at; a cluster of letters stays on one word.
        const int at = optind == 0 ? 1 : optind;
        int index = -1;
        const int c = getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(), &index);
        if (c == -1) {
            if (optind >= argc)
                break;
            if (optind > at) {
                // getopt passed over "--": what follows is words only.
                for (int i = optind; i < argc; ++i)
                    reading.items.push_back({-1, std::string(), words[i]});
                break;
            }
            reading.items.push_back({-1, std::string(), words[optind++]});
            continue;
        }
        const std::string written = at < argc ? words[at] : std::string();
        const bool longForm = StartsWith(written, "--");
        // A long name is written out whole: an abbreviation that fits today
        // would change its meaning when a longer option is added.
        if (index >= 0 && LongName(written) != std::string("--") + longOptions[index].name)
            return fail(Reading::Problem::UnknownOption, LongName(written));
        if (c == '?') {
            if (longForm) {
                const std::string name = LongName(written);
                const bool known = std::any_of(longOptions.begin(), longOptions.end() - 1, [&](const option& o) {
                    return name == std::string("--") + o.name;
                });
                return fail(known && written.find('=') != std::string::npos ? Reading::Problem::ValueNotTaken
                                                                            : Reading::Problem::UnknownOption,
                            name);
            }
            return fail(Reading::Problem::UnknownOption, std::string("-") + static_cast<char>(optopt));
        }
        if (c == ':')
            return fail(Reading::Problem::MissingValue,
                        longForm ? written : std::string("-") + static_cast<char>(optopt));
        if (c == 'h' || c == 'V') {
            (c == 'h' ? reading.help : reading.version) = true;
            return reading;
        }
        const int option = c >= kFirstOption ? c - kFirstOption : -1;
        int found = option;
        for (std::size_t i = 0; found < 0 && i < options.size(); ++i)
            if (options[i].letter == c)
                found = static_cast<int>(i);
        if (found < 0)
            return fail(Reading::Problem::UnknownOption, written);
        const Option& o = options[static_cast<std::size_t>(found)];
        reading.items.push_back({found, longForm || !o.letter ? std::string("--") + o.name : std::string("-") + o.letter,
                                 optarg ? optarg : ""});
    }
    return reading;
}

std::optional<long long> WholeNumber(const std::string& text, long long least, long long most, bool hex)
{
    const char* first = text.data();
    const char* const end = first + text.size();
    int base = 10;
    if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    }
    // from_chars takes a minus in any base; only a decimal one below 0 is ours.
    if (first != end && *first == '-' && (base == 16 || least >= 0))
        return std::nullopt;
    long long value = 0;
    const auto [stop, error] = std::from_chars(first, end, value, base);
    if (error != std::errc() || stop != end || first == end || value < least || value > most)
        return std::nullopt;
    return value;
}

std::optional<double> DecimalNumber(const std::string& text, double least, double most)
{
    std::size_t at = text.size() > 0 && text[0] == '-' && least < 0 ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digit = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || stop != text.data() + text.size() || value < least || value > most)
        return std::nullopt;
    return value;
}

}  // namespace cmdline
