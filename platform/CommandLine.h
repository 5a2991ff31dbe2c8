// The one reading of the small programs' command lines (qvx, vesk-ports,
// vesk-regsvr, qvx-sim), on getopt_long, with the same conventions in all:
// --opt=value and --opt value, -o value and -ovalue, long names written out
// whole, "--" ends the options, -h/--help and -V/--version, and numbers read
// whole. What a program does with its options and its words, and the words
// of its messages, stay the program's own. No GUI library.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cmdline {

// The exit status of every usage error.
constexpr int kUsageStatus = 2;

// One option of a program: its long name (without "--"), its letter (0 for
// none) and whether it takes a value.
struct Option {
    const char* name;
    char letter;
    bool takesValue;
};

// An option or a word, in the order given.
struct Item {
    int option = -1;        // index into the program's table; -1 for a word
    std::string spelling;   // the option as written, "--port" or "-p"
    std::string value;      // the option's value, or the word
    bool IsWord() const { return option < 0; }
};

struct Reading {
    enum class Problem {
        None,
        UnknownOption,   // word: "--frob", "-z", or "--po" (a long name not written out)
        MissingValue,    // word: "--port"
        ValueNotTaken,   // word: "--json" (given as --json=...)
    };
    std::vector<Item> items;   // everything before -h, -V or the problem
    bool help = false;
    bool version = false;
    Problem problem = Problem::None;
    std::string word;          // the option that was wrong

    explicit operator bool() const { return problem == Problem::None; }
    // The problem in plain words, for a program that has none of its own:
    // "unknown option --frob", "--port needs a value", "--json takes no value".
    std::string Message() const;
};

// Reads `args` (the words after the program's name) against `options`.
// Options and words may come in any order; after "--" every word is a word.
// -h/--help and -V/--version are every program's and end the reading.
Reading Read(const std::vector<std::string>& args, const std::vector<Option>& options);

// The whole of `text` as a number from `least` to `most`, or nothing: digits
// only (a leading '-' where `least` is below 0), no blanks, no '+', no
// trailing characters, no overflow. With `hex`, "0x" and hex digits too.
// A leading 0 is still decimal.
std::optional<long long> WholeNumber(const std::string& text, long long least, long long most, bool hex = false);

// The whole of `text` as a decimal number from `least` to `most`, or
// nothing: digits with at most one '.', no exponent, no inf or nan, no hex.
std::optional<double> DecimalNumber(const std::string& text, double least, double most);

}  // namespace cmdline
