#include "client/CCoVesk.h"

#include "link/vesk_com.h"
#include "platform/MessageBox.h"
#include "ports/PortsFolder.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kProgId[] = "vesk_com.CoVesk";
constexpr char kCaption[] = "Error";

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // vsnprintf cuts longer text to 255 characters and a terminator, so strings of unbounded
    // length should be appended to the result, not passed as arguments.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Texts of the link component's own failure codes, VESK_E_PROCEDURE onwards.
const char* const kLinkErrorTexts[] = {
    "The VESK COM call failed with a procedure error",
    "The VESK COM call failed because the selected serial port does not exist",
    "The VESK COM call failed because it was unable to open the selected serial port",
    "The VESK COM call failed because it could not get the DCB for the serial port",
    "The VESK COM call failed because it could not set the DCB for the serial port",
    "The VESK COM call failed because it could not get the timeouts for the serial port",
    "The VESK COM call failed because it could not set the timeouts for the serial port",
    "The VESK COM call failed because it could not get the event mask for the serial port",
    "The VESK COM call failed because it could not set the event mask for the serial port",
    "The VESK COM call failed during a write attempt",
    "The VESK COM call failed during a read attempt",
    "The VESK COM call failed because an received message timed out",
};

// Returns string literals, so the caller has nothing to free. Code 0 would come out as "Unknown",
// but ReportResultCode asks only about non-zero codes.
const char* ResultCodeText(uint8_t code)
{
    switch (code) {
    case 2: return "Invalid data field";
    case 3: return "Function not allowed";
    case 8: return "Process too high";
    case 9: return "Process too low";
    case 12: return "Parameter too small";
    case 13: return "Parameter too large";
    case 18: return "Partial message";
    case 19: return "Checksum error";
    case 21: return "Overrun";
    case 23: return "Framing";
    case 24: return "Overflow";
    case 60: return "Point is write-only";
    case 61: return "Point is read-only";
    case 62: return "Point is not implemented";
    case 63: return "Method is not implemented";
    case 64: return "RAM or ROM checksum";
    case 129: return "Local reception overrun error";
    case 130: return "Local reception checksum error";
    case 131: return "Local reception partial message error";
    case 132: return "Local reception framing error";
    case 133: return "Local port error";
    case 134: return "Local reception timeout";
    case 135: return "No data received";
    case 136: return "Local reception, payload size too big";
    case 137: return "Local reception, actual payload is less than the requested payload size";
    case 138: return "Local reception, payload size too big";
    default: return "Unknown";
    }
}

// Result codes for a reply whose payload size differs from the requested one.
constexpr uint8_t kPayloadShort = 137;
constexpr uint8_t kPayloadLong = 138;

// Text for an HRESULT the runtime (not the link component) returned.
std::string RuntimeErrorText(HRESULT hr)
{
    std::string text = ComErrorText(hr);
    // Trailing line breaks would leave a gap in the box. A text made of nothing else becomes empty
    // here and falls through to the numeric forms below.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!text.empty())
        return text;
    // HRESULT is signed and failures are negative, so the range test needs the unsigned copy. For
    // example, 0x80040205 lies in the range and gives "IDispatch error #5".
    const uint32_t code = static_cast<uint32_t>(hr);
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
        return Format("IDispatch error #%d", static_cast<int>(code - 0x80040200u));
    return Format("Unknown error 0x%0lX", static_cast<unsigned long>(code));
}

// "Device file: NAME", with the file it leads to when that is another.
std::string DeviceLine(const ComDevice& about)
{
    std::string line = "Device file: " + about.name;
    if (!about.device.empty() && about.device != about.name)
        line += " (" + about.device + ")";
    return line;
}

// Who may open the device, and how this user gets in when its group may.
std::string PermissionHint(unsigned port)
{
    // The hint starts with a blank line because it is appended to an error text. Without a known
    // group it ends after the device line, as there is nothing to join.
    const ComDevice about = DescribeComDevice(port);
    std::string hint = "\n\n" + DeviceLine(about);
    if (about.group.empty())
        return hint;
    hint += ", group " + about.group;
    if (!about.groupMayOpen)
        return hint + "\nOnly the device's owner may open it.";
    // The command is only shown. $USER stays unexpanded so that the user's own shell fills it in,
    // and the new login is needed because a running session keeps its old group list.
    return hint + "\nJoin the group, then log out and in again:\n    sudo usermod -aG " + about.group + " \"$USER\"";
}

}  // namespace

// A finished call leaves its instance in m_pLink, so the last one is still held when the object
// goes away.
CCoVesk::~CCoVesk()
{
    if (m_pLink) {
        // Give up exclusive use of the device before the port closes.
        m_pLink->put_exclusive(0);
        m_pLink->Release();
        m_pLink = nullptr;
    }
}

// A second call can only come from a handler dispatched during the first
// one's waits or boxes. Preparing the link for it would release the instance
// the first call is running in, and its result code would replace the first
// call's.
CCoVesk::CallScope::CallScope(CCoVesk& link) : link_(link), refused_(link.m_bInCall)
{
    // The refused call gets its box but touches neither m_resultCode nor m_pLink, which still
    // belong to the outer call.
    if (refused_)
        link_.ReportComError(VESK_E_PROCEDURE);
    link_.m_bInCall = true;
}

CCoVesk::CallScope::~CallScope()
{
    // Only the scope that set the flag clears it. If a refused one did, a third call could get in
    // while the first is still running.
    if (!refused_)
        link_.m_bInCall = false;
}

// Builds the instance in stages, each running only if the one before gave S_OK, so the first
// failure is the one reported. Callers must hold a CallScope that was not refused, because the
// current instance is released here.
bool CCoVesk::PrepareLink()
{
    // Cleared before any early return, so a call that gets no answer leaves 0 rather than the code
    // of an earlier call.
    m_resultCode = VESK_RC_OK;
    if (m_baud == 0 || m_port == 0)
        return false;

    // The old instance goes first: it holds the port open.
    if (m_pLink) {
        m_pLink->Release();
        m_pLink = nullptr;
    }

    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kProgId, &clsid);
    if (hr != S_OK) {
        ReportComError(hr);
        return false;
    }
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    // OleRun puts the object into its running state before the specific interface is requested.
    if (hr == S_OK)
        hr = OleRun(unknown);
    if (hr == S_OK)
        hr = unknown->QueryInterface(IID_ICoVesk, reinterpret_cast<void**>(&m_pLink));
    // This drops only the creation reference. On success m_pLink has its own from QueryInterface,
    // which keeps the object alive.
    if (unknown)
        unknown->Release();
    if (hr != S_OK) {
        if (m_pLink) {
            m_pLink->Release();
            m_pLink = nullptr;
        }
        ReportComError(hr);
        return false;
    }

    // Settings reach the component only here, so a changed value takes effect with the next call's
    // new instance.
    hr = m_pLink->put_baud(m_baud);
    if (hr == S_OK)
        hr = m_pLink->put_port(m_port);
    if (hr == S_OK)
        hr = m_pLink->put_responseDelay(m_responseDelay);
    if (hr == S_OK)
        hr = m_pLink->put_exclusive(m_exclusive);
    if (hr == S_OK)
        hr = m_pLink->put_retries(m_retries);
    if (hr == S_OK)
        hr = m_pLink->put_tunnel(m_tunnel);
    // The half-configured instance stays in m_pLink, and the next PrepareLink or the destructor
    // releases it.
    if (hr != S_OK) {
        ReportComError(hr);
        return false;
    }
    return true;
}

void CCoVesk::ReportComError(HRESULT hr)
{
    if (!m_reportComErrors)
        return;
    const uint32_t code = static_cast<uint32_t>(hr);
    std::string text;
    if (code & 0x08000000u) {
        // A failed system call inside the component, carrying its errno.
        const int err = static_cast<int>(code & 0xFFFFu);
        text = "The VESK COM call failed with error: " + SystemErrorText(err);
        if ((err == EACCES || err == EPERM) && m_port != 0)
            text += PermissionHint(m_port);
        else if ((err == ELOOP || err == EISDIR || err == ENOTDIR) && m_port != 0)
            text += "\n\n" + DeviceLine(DescribeComDevice(m_port));
    } else if (code >= static_cast<uint32_t>(VESK_E_PROCEDURE)) {
        const uint32_t index = code - static_cast<uint32_t>(VESK_E_PROCEDURE);
        if (index < std::size(kLinkErrorTexts))
            text = kLinkErrorTexts[index];
        else
            text = Format("The VESK COM call failed with an unknown error code: 0x%08X", code);
        if ((hr == VESK_E_NO_PORT || hr == VESK_E_OPEN) && m_port != 0)
            text += "\n\n" + DeviceLine(DescribeComDevice(m_port));
    } else {
        text = "The VESK COM DLL failed because: " + RuntimeErrorText(hr);
    }
    ShowMessageBox(text, kCaption, MB_OK);
}

bool CCoVesk::ReportResultCode(uint16_t point, uint8_t code)
{
    // Stored before the box opens, so a handler that runs while the box is up already reads the
    // new code.
    m_resultCode = code;
    if (m_reportResults && code != VESK_RC_OK) {
        const std::string text = Format("Message to VESK point 0x%04X returned with error: 0x%02X - ",
                                        static_cast<unsigned>(point), static_cast<unsigned>(code)) +
                                 ResultCodeText(code);
        ShowMessageBox(text, kCaption, MB_OK);
    }
    return code == VESK_RC_OK;
}

// The shared path for calls that deliver a result code. The scope is destroyed only after
// ReportResultCode has returned, so its box still counts as part of the call.
template <class Call>
std::optional<bool> CCoVesk::Exchange(uint16_t point, Call&& call)
{
    const CallScope scope(*this);
    if (scope.Refused() || !PrepareLink())
        return std::nullopt;
    // The code is used only when the HRESULT is S_OK; after a failed call m_resultCode keeps the 0
    // set by PrepareLink.
    BYTE code = VESK_RC_OK;
    const HRESULT hr = call(m_pLink, &code);
    // The component's system-error codes have the severity bit clear, so
    // anything but S_OK is a failure.
    if (hr != S_OK) {
        ReportComError(hr);
        return std::nullopt;
    }
    return ReportResultCode(point, code);
}

// Writes. The signed kinds go out as the same bits through the unsigned calls.

bool CCoVesk::WriteBytes(uint16_t point, uint8_t size, const uint8_t* bytes)
{
    // The interface takes a non-const pointer, hence the cast. value_or turns "no answer" into
    // false, the same as a non-zero result code; GetResultCode is non-zero only in the second
    // case.
    return Exchange(point, [&](ICoVesk* link, BYTE* code) {
               return link->WriteBytes(point, size, const_cast<BYTE*>(bytes), code);
           }).value_or(false);
}

bool CCoVesk::WriteFloat(uint16_t point, float value)
{
    return Exchange(point, [&](ICoVesk* link, BYTE* code) { return link->WriteFloat(point, value, code); })
        .value_or(false);
}

bool CCoVesk::WriteU32(uint16_t point, uint32_t value)
{
    return Exchange(point, [&](ICoVesk* link, BYTE* code) { return link->WriteU32(point, value, code); })
        .value_or(false);
}

bool CCoVesk::WriteS32(uint16_t point, int32_t value)
{
    // The conversion keeps the bit pattern: -2 goes out as 0xFFFFFFFE.
    return WriteU32(point, static_cast<uint32_t>(value));
}

bool CCoVesk::WriteU24(uint16_t point, uint32_t value)
{
    return Exchange(point, [&](ICoVesk* link, BYTE* code) { return link->WriteU24(point, value, code); })
        .value_or(false);
}

bool CCoVesk::WriteS24(uint16_t point, int32_t value)
{
    // The mask drops the sign bits above bit 23, so -2 goes out as 0xFFFFFE. Values outside
    // -8388608 to 8388607 lose significant bits and arrive as a different number.
    return WriteU24(point, static_cast<uint32_t>(value) & 0x00FFFFFFu);
}

bool CCoVesk::WriteU16(uint16_t point, uint16_t value)
{
    return Exchange(point, [&](ICoVesk* link, BYTE* code) { return link->WriteU16(point, value, code); })
        .value_or(false);
}

bool CCoVesk::WriteS16(uint16_t point, int16_t value)
{
    // -2 goes out as 0xFFFE.
    return WriteU16(point, static_cast<uint16_t>(value));
}

bool CCoVesk::WriteU8(uint16_t point, uint8_t value)
{
    return Exchange(point, [&](ICoVesk* link, BYTE* code) { return link->WriteU8(point, value, code); })
        .value_or(false);
}

bool CCoVesk::WriteS8(uint16_t point, int8_t value)
{
    return WriteU8(point, static_cast<uint8_t>(value));
}

// Reads. Every kind reads into a temporary and hands it on only when the read
// succeeded, so a failed read leaves the caller's field as it was: a lost
// reply must not turn a stored value into the component's 0. The signed
// kinds take the same bits, the 24-bit one extended from bit 23.

template <class Wire, class Value, class Call>
bool CCoVesk::ReadInto(uint16_t point, Value* destination, Call&& call)
{
    // Zeroed because ReadS24 inspects the value before the outcome of the call is known.
    Wire value{};
    const bool ok =
        Exchange(point, [&](ICoVesk* link, BYTE* code) { return call(link, &value, code); }).value_or(false);
    // A null destination is allowed: the exchange still runs and reports, and the value is
    // dropped. For signed kinds the cast reinterprets the bits, so a USHORT of 0xFFFE becomes -2.
    if (ok && destination)
        *destination = static_cast<Value>(value);
    return ok;
}

// Follows the steps of Exchange by hand, because the reply also brings a size and a block that
// must be checked and freed before returning.
bool CCoVesk::ReadBytes(uint16_t point, uint8_t expectedSize, uint8_t* destination)
{
    const CallScope scope(*this);
    if (scope.Refused() || !PrepareLink())
        return false;
    // Passed in as the requested size and compared afterwards as the size received.
    BYTE size = expectedSize;
    BYTE* block = nullptr;
    BYTE code = VESK_RC_OK;
    const HRESULT hr = m_pLink->ReadBytes(point, &size, &block, &code);
    // A failed call may still have set the block, so it is freed on this path too.
    if (hr != S_OK) {
        ReportComError(hr);
        if (block)
            CoTaskMemFree(block);
        return false;
    }
    bool ok = ReportResultCode(point, code);
    // The size is judged only after the reply's own code was 0, so at most one box appears. With 8
    // bytes expected, 6 received store code 137 and 10 store 138, and either makes the read fail.
    if (ok && size != expectedSize)
        ok = ReportResultCode(point, size < expectedSize ? kPayloadShort : kPayloadLong);
    // A string of another length is not the one asked for: none of it is kept.
    if (ok && block && destination)
        std::memcpy(destination, block, expectedSize);
    if (block)
        CoTaskMemFree(block);
    return ok;
}

bool CCoVesk::ReadFloat(uint16_t point, float* destination)
{
    return ReadInto<float>(point, destination,
                           [point](ICoVesk* link, float* value, BYTE* code) { return link->ReadFloat(point, value, code); });
}

bool CCoVesk::ReadU32(uint16_t point, uint32_t* destination)
{
    return ReadInto<UINT>(point, destination,
                          [point](ICoVesk* link, UINT* value, BYTE* code) { return link->ReadU32(point, value, code); });
}

bool CCoVesk::ReadS32(uint16_t point, int32_t* destination)
{
    return ReadInto<UINT>(point, destination,
                          [point](ICoVesk* link, UINT* value, BYTE* code) { return link->ReadU32(point, value, code); });
}

bool CCoVesk::ReadU24(uint16_t point, uint32_t* destination)
{
    return ReadInto<UINT>(point, destination,
                          [point](ICoVesk* link, UINT* value, BYTE* code) { return link->ReadU24(point, value, code); });
}

bool CCoVesk::ReadS24(uint16_t point, int32_t* destination)
{
    return ReadInto<UINT>(point, destination, [point](ICoVesk* link, UINT* value, BYTE* code) {
        // The sign is extended here, while the value is still unsigned. 0x00FFFFFE has bit 23 set
        // and becomes 0xFFFFFFFE, which is -2; 0x007FFFFF stays 8388607.
        const HRESULT hr = link->ReadU24(point, value, code);
        if (*value & 0x00800000u)
            *value |= 0xFF000000u;
        return hr;
    });
}

bool CCoVesk::ReadU16(uint16_t point, uint16_t* destination)
{
    return ReadInto<USHORT>(point, destination, [point](ICoVesk* link, USHORT* value, BYTE* code) {
        return link->ReadU16(point, value, code);
    });
}

bool CCoVesk::ReadS16(uint16_t point, int16_t* destination)
{
    return ReadInto<USHORT>(point, destination, [point](ICoVesk* link, USHORT* value, BYTE* code) {
        return link->ReadU16(point, value, code);
    });
}

bool CCoVesk::ReadU8(uint16_t point, uint8_t* destination)
{
    return ReadInto<BYTE>(point, destination,
                          [point](ICoVesk* link, BYTE* value, BYTE* code) { return link->ReadU8(point, value, code); });
}

bool CCoVesk::ReadS8(uint16_t point, int8_t* destination)
{
    return ReadInto<BYTE>(point, destination,
                          [point](ICoVesk* link, BYTE* value, BYTE* code) { return link->ReadU8(point, value, code); });
}

// The component's Check delivers no result code, so this cannot go through Exchange. GetResultCode
// is 0 after a failed check too, unless the call was refused.
bool CCoVesk::Check()
{
    // Unset settings or a link that cannot be made are a failed check.
    const CallScope scope(*this);
    if (scope.Refused() || !PrepareLink())
        return false;
    const HRESULT hr = m_pLink->Check();
    if (hr != S_OK) {
        ReportComError(hr);
        return false;
    }
    return true;
}

// Point 0 stands for "no tunnel", so setting 0 is the same as ClearTunnel. Either change waits for
// the next call's instance.
void CCoVesk::SetTunnel(uint16_t tunnelPoint) { m_tunnel = tunnelPoint; }

void CCoVesk::ClearTunnel() { m_tunnel = 0; }

// Both pointers may be null. Without a tunnel, tunnelPoint receives 0.
bool CCoVesk::GetTunnel(bool* isSet, uint16_t* tunnelPoint) const
{
    const bool set = m_tunnel != 0;
    if (isSet)
        *isSet = set;
    if (tunnelPoint)
        *tunnelPoint = m_tunnel;
    return set;
}

// Describes the latest call that was not refused. 0 alone does not prove success, since it also
// follows a call that got no answer.
uint8_t CCoVesk::GetResultCode() const { return m_resultCode; }

// The setters check nothing and do not touch the current instance. A baud or port of 0 makes later
// calls return false without a box.
void CCoVesk::SetBaud(uint32_t baud) { m_baud = baud; }
uint32_t CCoVesk::GetBaud() const { return m_baud; }
void CCoVesk::SetPort(uint8_t port) { m_port = port; }
uint8_t CCoVesk::GetPort() const { return m_port; }
void CCoVesk::SetResponseDelay(uint16_t delay) { m_responseDelay = delay; }
uint16_t CCoVesk::GetResponseDelay() const { return m_responseDelay; }
void CCoVesk::SetExclusive(uint8_t exclusive) { m_exclusive = exclusive; }
uint8_t CCoVesk::GetExclusive() const { return m_exclusive; }
void CCoVesk::SetRetries(uint8_t retries) { m_retries = retries; }
uint8_t CCoVesk::GetRetries() const { return m_retries; }

// Affects only boxes for result codes. The codes are still stored, and failed component calls have
// their own flag.
void CCoVesk::SetReportResults(bool report) { m_reportResults = report ? 1 : 0; }
