/*
 * Turns a manufacturer code, or a manufacturer and device type pair, into display text by binary
 * search in two constant tables. Compile-time checks hold both tables to strictly ascending order,
 * which the searches depend on. The arguments are cut to 8 bits, then the first entry not below
 * the key is found and compared with the key, since a search for a missing code also lands
 * somewhere. A miss yields a text with the number in it.
 */
#include "config/HartCodes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

struct Manufacturer {
    std::uint8_t code;
    const char* name;
};

// Sorted by code.
constexpr Manufacturer kManufacturers[] = {
    {1, "Acromag"},
    {2, "Allen Bradley"},
    {3, "Ametek"},
    {4, "Analog Devices"},
    {5, "Elsag Bailey"},
    {6, "Beckman"},
    {7, "Bell Microsensor"},
    {8, "Bourns"},
    {9, "Bristol Babcock"},
    {10, "Brooks Instrument"},
    {11, "Chessell"},
    {12, "Combustion Engineering"},
    {13, "Daniel Industries"},
    {14, "Delta"},
    {20, "Foxboro"},
    {21, "Fuji"},
    {22, "ABB Automation"},
    {23, "Honeywell"},
    {24, "ITT Barton"},
    {25, "Kay Ray/Sensall"},
    {26, "ABB Automation"},
    {27, "Leeds & Northrup"},
    {28, "Leslie"},
    {29, "M-System Co."},
    {30, "Measurex"},
    {31, "Micro Motion"},
    {32, "Moore Industries"},
    {33, "Moore Products"},
    {34, "Ohkura Electric"},
    {35, "Paine"},
    {36, "Rochester Instrument Systems"},
    {37, "Ronan"},
    {38, "Rosemount"},
    {39, "Peek Measurement"},
    {40, "Schlumberger"},
    {41, "Sensall"},
    {42, "Siemens"},
    {43, "Weed"},
    {44, "Toshiba"},
    {45, "Transmation"},
    {46, "Rosemount Analytic"},
    {47, "Metso Automation"},
    {48, "Flowserve"},
    {49, "Varec"},
    {50, "Viatran"},
    {51, "Delta/Weed"},
    {52, "Westinghouse"},
    {53, "Xomox"},
    {54, "Yamatake"},
    {55, "Yokogawa"},
    {56, "Nuovo Pignone"},
    {57, "Promac"},
    {58, "Exac Corporation"},
    {59, "Mobrey"},
    {60, "Arcom Control System"},
    {61, "Princo"},
    {62, "Smar"},
    {63, "Foxboro Eckardt"},
    {64, "Measurement Technology"},
    {65, "Applied System Technologies"},
    {66, "Samson"},
    {67, "Sparling Instruments"},
    {68, "Fireye"},
    {69, "Krohne"},
    {70, "Betz"},
    {71, "Druck"},
    {72, "SOR"},
    {73, "Elcon Instruments"},
    {74, "EMCO"},
    {75, "Termiflex Corporation"},
    {76, "VAF Instruments"},
    {77, "Westlock Controls"},
    {78, "Drexelbrook"},
    {80, "K-TEK"},
    {81, "Flowdata"},
    {82, "Draeger"},
    {96, "KAMSTRUP"},
    {100, "Oval"},
};

// Maker and type together form the key, as type numbers repeat between makers: type 1 is BR-1 for
// maker 19 and FJ-PT1 for maker 21.
struct DeviceType {
    std::uint8_t manufacturer;
    std::uint8_t type;
    const char* name;
};

// Sorted by (manufacturer, type).
constexpr DeviceType kDeviceTypes[] = {
    {17, 3, "FMU860"}, {17, 4, "FMU861"}, {17, 5, "FMU862"}, {17, 6, "_LVT20"},
    {17, 7, "_LVT21"}, {17, 8, "DPX35"}, {17, 9, "DPX36"}, {17, 10, "TCR12"},
    {17, 11, "TCR14"}, {17, 50, "FLM50"}, {17, 51, "FLM51"}, {17, 52, "FLM52"},
    {17, 53, "_CPX53"}, {17, 54, "_CPX54"}, {17, 55, "GRD55"}, {17, 57, "QLX7"},
    {17, 100, "RDM100"}, {17, 120, "_TRX120"}, {17, 140, "PMA40"}, {17, 141, "PMA41"},
    {17, 181, "WLV81"}, {17, 255, "FIELDTEST"},
    {18, 14, "VX14"}, {18, 15, "VX15"}, {18, 66, "_MX66"},
    {19, 1, "BR-1"}, {19, 2, "BR-2"},
    {20, 41, "FXT41"}, {20, 46, "FXT46"}, {20, 51, "_FXP51"},
    {21, 1, "FJ-PT1"},
    {22, 3, "AT630"}, {22, 4, "AT640"}, {22, 5, "AP650"}, {22, 6, "AP660"},
    {22, 133, "_AV133"},
    {23, 1, "HTX1"}, {23, 3, "HTX3"},
    {25, 8, "KR-L8"}, {25, 9, "KR-L9"}, {25, 15, "_KR-D15"},
    {26, 1, "AB-TX1"}, {26, 2, "AB-TX2"}, {26, 8, "AB-DP8"}, {26, 10, "AB-FM10"},
    {26, 12, "AB-LV12"}, {26, 16, "_AB-PS16"}, {26, 24, "AB-TT24"}, {26, 32, "AB-MX32"},
    {31, 7, "MM-C7"}, {31, 20, "MM-R20"}, {31, 21, "MM-R21"}, {31, 30, "_MM-X30"},
    {32, 1, "MI-TC1"}, {32, 3, "MI-TC3"}, {32, 4, "MI-SP4"}, {32, 5, "MI-SP5"},
    {32, 6, "_MI-HX6"},
    {33, 1, "MP-340"}, {33, 2, "MP-341"}, {33, 3, "MP-342"}, {33, 5, "MP-450"},
    {33, 6, "MP-451"}, {33, 8, "_MP-VP8"}, {33, 9, "_MP-VP9"}, {33, 10, "MP-CT10"},
    {38, 1, "3051"}, {38, 2, "RT-202"}, {38, 3, "RT-303"}, {38, 4, "8712"},
    {38, 5, "RT-505"}, {38, 6, "RT-606"}, {38, 11, "RT-T11"}, {38, 12, "8712"},
    {38, 13, "RT-T13"}, {38, 14, "RT-L14"}, {38, 15, "RT-L15"}, {38, 16, "RT-M16"},
    {38, 17, "RT-M17"}, {38, 18, "_RT-V18"}, {38, 19, "_RT-V19"}, {38, 20, "RT-D20"},
    {38, 21, "RT-D21"}, {38, 22, "RT-F22"}, {38, 24, "RT-F24"}, {38, 25, "RT-G25"},
    {38, 26, "RT-G26"}, {38, 28, "RT-P28"}, {38, 29, "RT-P29"}, {38, 30, "_RT-S30"},
    {38, 35, "RT-W35"}, {38, 36, "RT-W36"}, {38, 37, "RT-W37"}, {38, 40, "RT-Q40"},
    {38, 128, "Universal Xmtr"},
    {39, 37, "PK-37"},
    {42, 1, "SM-P1"}, {42, 2, "SM-P2"}, {42, 3, "SM-T3"}, {42, 4, "SM-T4"},
    {42, 5, "SM-F5"}, {42, 6, "SM-F6"}, {42, 10, "_SM-L10"}, {42, 11, "_SM-L11"},
    {42, 12, "SM-D12"}, {42, 15, "SM-D15"}, {42, 18, "SM-A18"}, {42, 21, "SIPART_PS2"},
    {44, 2, "TS-F2"}, {44, 3, "TS-F3"}, {44, 4, "TS-P4"}, {44, 5, "TS-P5"},
    {44, 6, "TS-D6"}, {44, 7, "TS-D7"}, {44, 8, "_TS-L8"}, {44, 9, "TS-L9"},
    {44, 10, "TS-M10"},
    {46, 6, "RA-PH6"}, {46, 7, "RA-PH7"}, {46, 10, "RA-CD10"}, {46, 11, "RA-CD11"},
    {46, 12, "RA-OX12"}, {46, 13, "_RA-OX13"}, {46, 14, "RA-GC14"}, {46, 20, "RA-TC20"},
    {46, 21, "RA-TC21"}, {46, 80, "_RA-MX80"}, {46, 81, "RA-MX81"},
    {55, 1, "YK-D1"}, {55, 2, "YK-D2"}, {55, 3, "YK-P3"}, {55, 4, "YK-P4"},
    {55, 5, "YK-T5"}, {55, 6, "YK-T6"}, {55, 8, "_YK-F8"}, {55, 21, "YK-V21"},
    {55, 64, "YK-X64"},
    {58, 211, "EX-211"}, {58, 212, "EX-212"},
    {62, 1, "SR-LD1"}, {62, 2, "SR-TT2"},
    {96, 238, "KM-238"}, {96, 239, "_KM-239"},
};

// Comparing with >= rejects a repeated code as well as a misplaced one, so a code has at most one
// name.
constexpr bool ManufacturersSorted()
{
    for (std::size_t i = 1; i < std::size(kManufacturers); ++i)
        if (kManufacturers[i - 1].code >= kManufacturers[i].code)
            return false;
    return true;
}

constexpr bool DeviceTypesSorted()
{
    for (std::size_t i = 1; i < std::size(kDeviceTypes); ++i) {
        const auto& a = kDeviceTypes[i - 1];
        const auto& b = kDeviceTypes[i];
        // Types are compared within one maker, so they may fall where the maker rises: {17, 255}
        // followed by {18, 14} passes, while a second {17, 255} would fail.
        if (a.manufacturer > b.manufacturer || (a.manufacturer == b.manufacturer && a.type >= b.type))
            return false;
    }
    return true;
}

// The lookups below are binary searches.
static_assert(ManufacturersSorted());
// A new row in the wrong place stops the build here, instead of making a lookup miss entries at
// run time.
static_assert(DeviceTypesSorted());

}  // namespace

std::string ManufacturerName(unsigned code)
{
    // Codes wrap at 256: 294 becomes 38 and gives Rosemount. The number in the fallback text is
    // the wrapped one too.
    const auto c = static_cast<std::uint8_t>(code);
    const auto it = std::lower_bound(std::begin(kManufacturers), std::end(kManufacturers), c,
                                     [](const Manufacturer& m, std::uint8_t k) { return m.code < k; });
    // Code 15 lands on the entry for 20 and code 101 on the end, so both tests are needed, the end
    // test first because that position must not be read.
    if (it != std::end(kManufacturers) && it->code == c)
        return it->name;
    return "Manufacturer: " + std::to_string(c);
}

std::string DeviceTypeName(unsigned manufacturer, unsigned deviceType)
{
    const auto m = static_cast<std::uint8_t>(manufacturer);
    const auto t = static_cast<std::uint8_t>(deviceType);
    // Finds the maker's first row; the type plays no part yet. Maker 38 gives {38, 1}.
    const auto first = std::lower_bound(std::begin(kDeviceTypes), std::end(kDeviceTypes), m,
                                        [](const DeviceType& d, std::uint8_t k) { return d.manufacturer < k; });
    // A maker may have a name but no device rows: 100 is Oval in the first table, yet its search
    // runs past the last row here.
    if (first == std::end(kDeviceTypes) || first->manufacturer != m)
        return "Device Type: " + std::to_string(t);

    // Searches from the maker's first row to the end of the table. The condition is true for this
    // maker's lower types and false for everything after them, later makers included, which keeps
    // the range split in two as lower_bound requires.
    const auto it = std::lower_bound(first, std::end(kDeviceTypes), t, [m](const DeviceType& d, std::uint8_t k) {
        return d.manufacturer == m && d.type < k;
    });
    // The maker is checked again because the search can run into the next one: maker 19 with type
    // 41 stops at {20, 41}, whose type matches but whose name belongs to maker 20.
    if (it != std::end(kDeviceTypes) && it->manufacturer == m && it->type == t)
        return it->name;
    // Reached when the maker has rows but not this type, as with maker 38 and type 23, where the
    // search stops at {38, 24}.
    if (m == 18)
        return "Device type : " + std::to_string(t);
    return "Device Type : " + std::to_string(t);
}
