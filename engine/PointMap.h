// The QVX's points the program reads and writes. The high byte groups them:
// 0x00 identity and state, 0x04 alarms, 0x05 HART settings and PLV
// identities, 0x06 MODBUS settings, 0x08 PLV enables, 0x09 channel values,
// 0x0A channel status words.
#pragma once

#include <cstdint>

using Point = std::uint16_t;

constexpr Point PT_CONFIG_UPDATE = 0x0017;       // U8, W: 1 before a configuration write, 0 after
constexpr Point PT_DEVICE_STATUS = 0x001A;       // U24, R
constexpr Point PT_DEVICE_TYPE = 0x0061;         // U16, R: 58 or 255 for a QVX
constexpr Point PT_SOFTWARE_REV = 0x0068;        // U16, R: major.minor
constexpr Point PT_HARDWARE_REV = 0x0069;        // U16, R/W: major.minor
constexpr Point PT_DEVICE_ID = 0x006A;           // U24, R/W
constexpr Point PT_TAG = 0x006B;                 // 8 bytes, R/W
constexpr Point PT_PROGRAM_DATE = 0x006C;        // 3 bytes, R/W: day, month, year - 1900
constexpr Point PT_MODEL_NUMBER = 0x006D;        // 24 bytes, W
constexpr Point PT_SOFTWARE_VERSION = 0x0075;    // U24, R
constexpr Point PT_ALARM1_MODE = 0x0401;         // U8, R/W
constexpr Point PT_ALARM1_DELAY = 0x0405;        // U8, R/W
constexpr Point PT_ALARM1_CONDITIONS = 0x0406;   // U8, R/W
constexpr Point PT_ALARM2_MODE = 0x0411;         // U8, R/W
constexpr Point PT_ALARM2_DELAY = 0x0415;        // U8, R/W
constexpr Point PT_ALARM2_CONDITIONS = 0x0416;   // U8, R/W
constexpr Point PT_HART_RETRIES = 0x0503;        // U8, R/W
constexpr Point PT_PLV_IDENTITY = 0x0514;        // 7 bytes, R: PT_PLV_IDENTITY + n for PLV n
constexpr Point PT_MODBUS_ADDRESS = 0x0601;      // U8, R/W
constexpr Point PT_MODBUS_BAUD = 0x0602;         // U8, R/W
constexpr Point PT_MODBUS_WORD_ORDER = 0x0603;   // U8, R/W
constexpr Point PT_MODBUS_PARITY = 0x0604;       // U8, R/W
constexpr Point PT_MODBUS_FAIL_MODE = 0x0605;    // U8, R/W
constexpr Point PT_MODBUS_PRESET = 0x0606;       // float, R/W
constexpr Point PT_PLV1_DISABLED = 0x0800;       // U8, R/W
constexpr Point PT_PLV2_DISABLED = 0x0801;       // U8, R/W
constexpr Point PT_PLV1_VALUE = 0x0900;          // float, R: + channel 0..15
constexpr Point PT_PLV2_VALUE = 0x0910;          // float, R: + channel
constexpr Point PT_PLV1_STATUS = 0x0A00;         // U16, R: + channel
constexpr Point PT_PLV2_STATUS = 0x0A10;         // U16, R: + channel

// Device types a QVX answers at PT_DEVICE_TYPE.
constexpr std::uint16_t QVX_DEVICE_TYPE = 58;
constexpr std::uint16_t QVX_DEVICE_TYPE_UNSET = 255;
