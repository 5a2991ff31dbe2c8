// Fuzz target: a .cfg file of any length through the document's read path
// (CQVXConfigurationDoc::DoOpenDocument, as File Open and the recent-file list
// use it), its fields compared with the two layouts read independently here.
#include "config/CQVXConfigurationDoc.h"
#include "fuzz/FuzzSupport.h"
#include "platform/MessageBox.h"

#include <bit>
#include <cstring>
#include <vector>

namespace {

// Fields in the order both layouts hold them: 14 one-byte fields, the float,
// the 8 tag characters.
constexpr size_t kByteFields = 14;
constexpr size_t kByteLayout = 26;
constexpr size_t kWordLayout = 48;

struct Record {
    uint8_t bytes[kByteFields];
    uint32_t preset;
    char tag[8];
};

Record Fields(const CQVXConfigurationDoc& d)
{
    Record r{{d.m_nHartRetries, d.m_bPLV1Disabled, d.m_bPLV2Disabled, d.m_nAlarm1Mode, d.m_nAlarm1Delay,
              d.m_nAlarm1Conditions, d.m_nAlarm2Mode, d.m_nAlarm2Delay, d.m_nAlarm2Conditions, d.m_nModbusAddress,
              d.m_nBaudRate, d.m_nWordOrder, d.m_nParity, d.m_nFailResponse},
             std::bit_cast<uint32_t>(d.m_fPresetValue),
             {}};
    std::memcpy(r.tag, d.m_szTag, 8);
    return r;
}

// What a read of `size` bytes leaves in a record that held `before`: every
// field whose bytes are all in the file takes them, the rest keep theirs.
Record Expected(const Record& before, const uint8_t* data, size_t size)
{
    Record r = before;
    const bool words = size == kWordLayout;
    const size_t step = words ? 2 : 1;  // a word per one-byte field, low byte first
    size_t at = 0;
    auto take = [&](size_t n) { return at + n <= size ? (at += n, true) : false; };
    for (uint8_t& field : r.bytes) {
        if (!take(step))
            return r;
        field = data[at - step];
    }
    if (!take(4))
        return r;
    r.preset = uint32_t(data[at - 4]) | uint32_t(data[at - 3]) << 8 | uint32_t(data[at - 2]) << 16 |
               uint32_t(data[at - 1]) << 24;
    for (char& c : r.tag) {
        if (!take(step))
            return r;
        c = static_cast<char>(data[at - step]);
    }
    return r;
}

bool Same(const Record& a, const Record& b)
{
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0 && a.preset == b.preset &&
           std::memcmp(a.tag, b.tag, sizeof a.tag) == 0;
}

struct Setup {
    Setup()
    {
        SetMessageBoxHandler([this](const std::string& text, const std::string&, unsigned) {
            boxes.push_back(text);
            return IDOK;
        });
        CQVXConfigurationDoc::SetClock([] {
            std::tm t{};
            t.tm_year = 112;
            t.tm_mon = 2;
            t.tm_mday = 7;
            return t;
        });
    }
    fuzz::ScratchDir dir;
    const std::string path = dir.File("input.cfg");
    std::vector<std::string> boxes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    setup.boxes.clear();
    fuzz::WriteFile(setup.path, data, size);

    CQVXConfigurationDoc doc;
    // Fields no layout holds must come through a read untouched.
    doc.m_dwDeviceId = 0x00A1B2C3;
    std::strcpy(doc.m_szModel, "QVX-MODEL");
    doc.m_wHwRevision = 0x0201;
    const Record before = Fields(doc);

    const bool read = doc.DoOpenDocument(setup.path);

    const bool complete = size == 0 || size >= kByteLayout;
    FUZZ_CHECK(read == complete, "a file reads unless it is shorter than the layout");
    if (complete) {
        FUZZ_CHECK(setup.boxes.empty(), "a complete file shows no message");
        FUZZ_CHECK(!doc.IsModified(), "a complete read leaves the record clean");
    } else {
        FUZZ_CHECK(setup.boxes.size() == 1 && setup.boxes[0] == "Unexpected file format.",
                   "a short file gives the one format message");
        FUZZ_CHECK(doc.IsModified(), "a read that failed part-way leaves the record modified");
    }
    FUZZ_CHECK(Same(Fields(doc), Expected(before, data, size)), "the fields are the file's, in its layout");
    FUZZ_CHECK(doc.m_szTag[8] == 0, "the tag stays terminated");
    FUZZ_CHECK(doc.m_dwDeviceId == 0x00A1B2C3 && std::strcmp(doc.m_szModel, "QVX-MODEL") == 0 &&
                   doc.m_wHwRevision == 0x0201,
               "fields outside the file keep their values");
    return 0;
}
