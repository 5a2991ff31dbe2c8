// The configuration record of one QVX field gateway: the program's document.
// The fields are public and plain; nothing here range-checks them, any byte
// value is kept as it is.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include <wx/docview.h>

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

class CQVXConfigurationDoc : public wxDocument {
    // Lets a wxDocTemplate create the document by class name.
    wxDECLARE_DYNAMIC_CLASS(CQVXConfigurationDoc);

public:
    // Source of "today" for the programming date. An empty clock means the
    // local time now.
    using Clock = std::function<std::tm()>;

    CQVXConfigurationDoc();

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

    // wxDocument's open/save hooks, public so they can be driven without a
    // wxDocManager. Errors are reported with a message box.
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;

    // The record's path: always absolute. Setting it also names the record
    // after the file (the window title follows) and puts the path on top of
    // the recent-file list.
    void SetPathName(const wxString& path, bool addToRecentFiles = true);
    wxString GetPathName() const { return GetFilename(); }
    // The name of a record without a file: "Untitled".
    void SetDefaultTitle();

    // The question before a modified record is closed or replaced: true to
    // go on (saved, or not wanted), false to keep it. The window layer asks
    // it, as it owns the message box and the file dialog; without one the
    // record goes unasked.
    void SetSaveModifiedPrompt(std::function<bool()> prompt) { m_saveModifiedPrompt = std::move(prompt); }
    // Whether the window layer holds edits the record does not have yet; a
    // record with such edits is asked about like a modified one.
    void SetPendingEditsCheck(std::function<bool()> check) { m_pendingEdits = std::move(check); }
    bool OnSaveModified() override;

    // The fields a file holds, as its current layout's bytes.
    using FileImage = std::array<std::uint8_t, 26>;
    FileImage GetFileImage() const;
    void SetFileImage(const FileImage& image);
    // The file's fields as they were when the record was last clean (opened,
    // saved, made new, or matched with the device).
    const FileImage& CleanImage() const { return m_cleanImage; }
    void TakeCleanImage() { m_cleanImage = GetFileImage(); }
    void SetCleanImage(const FileImage& image) { m_cleanImage = image; }
    // Clearing the modified mark also takes the clean image.
    void Modify(bool modified) override;

    // The framework's steps: a record made by the document template starts
    // with the default file's path, the new-document step empties the path
    // again, and a successful open names the record after its file.
    bool OnCreate(const wxString& path, long flags) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& file) override;
    bool OnCloseDocument() override;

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

private:
    std::function<bool()> m_saveModifiedPrompt;
    std::function<bool()> m_pendingEdits;
    FileImage m_cleanImage{};
    bool m_bClosed = false;   // the framework closed or discarded the record: it only goes now
};
