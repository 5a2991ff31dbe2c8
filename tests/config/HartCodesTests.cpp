/*
 * Checks the lookups that turn numeric manufacturer and device type codes into names. The first
 * test samples known codes, codes above 255 and the fallback texts. The other two run through the
 * full 8-bit range and tell a named code from an unnamed one by comparing the result with the
 * fallback text, so an entry added to or dropped from a table makes them fail.
 */
#include "config/HartCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

TEST(configHartCodes, Names)
{
    struct Case {
        std::string actual;
        std::string expected;
    };
    // Only the low byte of a code counts: 38 + 256 * 3 is looked up as 38, and 300 as 44, which is
    // also the number shown. The three fallback spellings differ on purpose here: "Device Type : "
    // for maker 38, "Device type : " for maker 18 and "Device Type: " for a maker without a row.
    const Case cases[] = {
        {ManufacturerName(38), "Rosemount"},
        {ManufacturerName(256 + 38), "Rosemount"},
        {ManufacturerName(1), "Acromag"},
        {ManufacturerName(100), "Oval"},
        {ManufacturerName(26), "ABB Automation"},
        {ManufacturerName(15), "Manufacturer: 15"},
        {ManufacturerName(0), "Manufacturer: 0"},
        {ManufacturerName(255), "Manufacturer: 255"},
        {ManufacturerName(256 + 15), "Manufacturer: 15"},
        {ManufacturerName(17), "Manufacturer: 17"},
        {DeviceTypeName(38, 12), "8712"},
        {DeviceTypeName(38, 4), "8712"},
        {DeviceTypeName(38, 1), "3051"},
        {DeviceTypeName(38, 128), "Universal Xmtr"},
        {DeviceTypeName(17, 3), "FMU860"},
        {DeviceTypeName(17, 255), "FIELDTEST"},
        {DeviceTypeName(42, 21), "SIPART_PS2"},
        {DeviceTypeName(256 + 38, 256 + 12), "8712"},
        {DeviceTypeName(38, 99), "Device Type : 99"},
        {DeviceTypeName(38, 0), "Device Type : 0"},
        {DeviceTypeName(18, 99), "Device type : 99"},
        {DeviceTypeName(18, 256 + 99), "Device type : 99"},
        {DeviceTypeName(99, 1), "Device Type: 1"},
        {DeviceTypeName(0, 3), "Device Type: 3"},
        {DeviceTypeName(38 + 256 * 3, 300), "Device Type : 44"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

namespace {
// Both ends are included.
void AddRange(std::set<unsigned>& s, unsigned first, unsigned last)
{
    for (unsigned c = first; c <= last; ++c)
        s.insert(c);
}
}  // namespace

TEST(configHartCodes, ManufacturerTableHoldsExactlyItsCodes)
{
    std::set<unsigned> expected{96, 100};
    AddRange(expected, 1, 14);
    AddRange(expected, 20, 78);
    AddRange(expected, 80, 82);
    // 14 + 59 + 3 codes from the ranges plus 96 and 100 make 78. This guards the list above
    // against typing errors before it is used.
    ASSERT_EQ(expected.size(), 78u);

    std::set<unsigned> named;
    for (unsigned code = 0; code < 256; ++code)
        if (ManufacturerName(code) != "Manufacturer: " + std::to_string(code))
            named.insert(code);
    EXPECT_EQ(named, expected);
}

TEST(configHartCodes, DeviceTableHoldsExactlyItsKeys)
{
    using Key = std::pair<unsigned, unsigned>;
    std::set<Key> expected;
    // Each pair is an inclusive range of types for maker m, so a single type is written twice, as
    // in {57, 57}.
    auto add = [&](unsigned m, std::initializer_list<std::pair<unsigned, unsigned>> ranges) {
        for (auto [first, last] : ranges)
            for (unsigned t = first; t <= last; ++t)
                expected.insert({m, t});
    };
    add(17, {{3, 11}, {50, 55}, {57, 57}, {100, 100}, {120, 120}, {140, 141}, {181, 181}, {255, 255}});
    add(18, {{14, 15}, {66, 66}});
    add(19, {{1, 2}});
    add(20, {{41, 41}, {46, 46}, {51, 51}});
    add(21, {{1, 1}});
    add(22, {{3, 6}, {133, 133}});
    add(23, {{1, 1}, {3, 3}});
    add(25, {{8, 9}, {15, 15}});
    add(26, {{1, 2}, {8, 8}, {10, 10}, {12, 12}, {16, 16}, {24, 24}, {32, 32}});
    add(31, {{7, 7}, {20, 21}, {30, 30}});
    add(32, {{1, 1}, {3, 6}});
    add(33, {{1, 3}, {5, 6}, {8, 10}});
    add(38, {{1, 6}, {11, 22}, {24, 26}, {28, 30}, {35, 37}, {40, 40}, {128, 128}});
    add(39, {{37, 37}});
    add(42, {{1, 6}, {10, 12}, {15, 15}, {18, 18}, {21, 21}});
    add(44, {{2, 10}});
    add(46, {{6, 7}, {10, 14}, {20, 21}, {80, 81}});
    add(55, {{1, 6}, {8, 8}, {21, 21}, {64, 64}});
    add(58, {{211, 212}});
    add(62, {{1, 2}});
    add(96, {{238, 239}});
    // A set drops duplicates, so overlapping ranges would lower this count.
    ASSERT_EQ(expected.size(), 143u);

    std::set<Key> named;
    std::set<unsigned> makers;
    for (unsigned m = 0; m < 256; ++m) {
        for (unsigned t = 0; t < 256; ++t) {
            const std::string name = DeviceTypeName(m, t);
            const std::string n = std::to_string(t);
            // No space before the colon: this spelling alone marks an unknown maker. The two
            // spellings with a space mean that the maker is known and the type is not.
            if (name == "Device Type: " + n)
                continue;  // maker without a row in the table
            makers.insert(m);
            if (name != "Device Type : " + n && name != "Device type : " + n) {
                named.insert({m, t});
                EXPECT_FALSE(name.empty());
            }
        }
    }
    EXPECT_EQ(named, expected);
    // One for each add call above. A maker that had a row but no named type would not appear in
    // named and would show only here.
    EXPECT_EQ(makers.size(), 21u);
}
