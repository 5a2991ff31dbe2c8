// The configuration record of one QVX field gateway: its fields, defaults
// and .cfg file format, with no framework class. The program's document
// (CQVXConfigurationDoc) derives from it; the command line uses it alone.
// The fields are public and plain; nothing here range-checks them, any byte
// value is kept as it is.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class CArchive;

// Caption of the framework's message boxes.
inline constexpr char QVX_APP_NAME[] = "QVX Configuration";

// m_nAlarm1Mode / m_nAlarm2Mode
constexpr std::uint8_t ALARM_FAIL_SAFE = 0x80;

// m_nAlarm1Conditions / m_nAlarm2Conditions
constexpr std::uint8_t ALARM_COND_NO_HART = 0x80;
constexpr std::uint8_t ALARM_COND_BROKEN_WIRE = 0x02;
constexpr std::uint8_t ALARM_COND_HARDWARE_ERROR = 0x04;
constexpr std::uint8_t ALARM_COND_BAD_CONFIGURATION = 0x08;
constexpr std::uint8_t ALARM_COND_INPUT_SATURATED = 0x10;
constexpr std::uint8_t ALARM_COND_OUT_OF_TABLE_RANGE = 0x20;

class CQVXConfigurationRecord {
public:
    // Source of "today" for the programming date. An empty clock means the
    // local time now.
    using Clock = std::function<std::tm()>;

    CQVXConfigurationRecord();
    virtual ~CQVXConfigurationRecord() = default;
    CQVXConfigurationRecord(const CQVXConfigurationRecord&) = default;
    CQVXConfigurationRecord& operator=(const CQVXConfigurationRecord&) = default;

    // Installs the clock SetDefaults reads the date from; returns the previous.
    static Clock SetClock(Clock clock);
    // Today's local date and time from that clock.
    static std::tm Today();

    // Puts every field back to its default, the programming date to today.
    void SetDefaults();

    // Loading picks the layout by the file length: 48 bytes is the old word
    // layout, anything else the current byte layout. Storing always writes
    // the current layout.
    virtual void Serialize(CArchive& ar);
    // Current layout: 26 bytes. Each field is stored as soon as its bytes are
    // read, so a file that ends early leaves the later fields untouched.
    void ReadByteLayout(CArchive& ar);
    // Old layout: 48 bytes, every one-byte field in a 16-bit word.
    void ReadWordLayout(CArchive& ar);

    // Reads a .cfg file into the fields; `reading` runs once the file is
    // open, just before the first field changes. Writes the fields to a file,
    // replacing it only once the new one is complete. Both report a failure
    // with a message box in the framework's words and answer false.
    bool ReadFile(const std::string& path, const std::function<void()>& reading = {});
    bool WriteFile(const std::string& path);

    // The one-byte fields in the order of the file's layouts.
    std::array<std::uint8_t*, 14> ByteFields();
    std::array<std::uint8_t, 14> ByteFieldValues() const;

    std::uint8_t m_nHartRetries{};
    std::uint8_t m_bPLV1Disabled{};
    std::uint8_t m_bPLV2Disabled{};
    std::uint8_t m_nAlarm1Mode{};
    std::uint8_t m_nAlarm1Delay{};
    std::uint8_t m_nAlarm1Conditions{};
    std::uint8_t m_nAlarm2Mode{};
    std::uint8_t m_nAlarm2Delay{};
    std::uint8_t m_nAlarm2Conditions{};
    std::uint8_t m_nModbusAddress{};
    std::uint8_t m_nBaudRate{};       // 0 "300" ... 6 "19200"
    std::uint8_t m_nParity{};         // 0 None, 1 Odd, 2 Even
    std::uint8_t m_nWordOrder{};      // 1 Standard (LSW), 0 Swapped (MSW)
    std::uint8_t m_nFailResponse{};   // 0 Hold Last Value, 1 Preset to Value, 2 Set to NaN
    float m_fPresetValue{};
    std::uint32_t m_dwDeviceId{};
    char m_szTag[9]{};                // 8 characters and a terminator
    char m_szModel[24]{};
    std::uint16_t m_wHwRevision{};
    std::uint16_t m_wSwRevision{};
    std::uint32_t m_dwFwRevision{};
    std::uint8_t m_nProgDay{};        // 1-31
    std::uint8_t m_nProgMonth{};      // 1-12
    std::uint8_t m_nProgYear{};       // years since 1900, in 8 bits

};
