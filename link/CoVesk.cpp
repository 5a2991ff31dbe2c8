#include "link/CoVesk.h"

#include "link/ContextWait.h"
#include "link/NetworkLine.h"
#include "link/NetworkLinePool.h"
#include "link/Trace.h"
#include "link/TtyLine.h"
#include "platform/MonotonicClock.h"

#include <termios.h>

#include <cerrno>
#include <cstring>

std::atomic<long> g_veskObjects{0};
std::atomic<long> g_veskLocks{0};

namespace {

constexpr uint32_t kSupportedRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                        19200, 38400, 56000, 57600, 115200, 128000, 256000};

constexpr uint16_t kMinResponseDelay = 20;
constexpr uint16_t kRetryPauseMs = 500;
constexpr uint32_t kFirstByteTimeoutMs = 500;

bool Supported(uint32_t baud)
{
    for (uint32_t rate : kSupportedRates)
        if (rate == baud)
            return true;
    return false;
}

}  // namespace

CoVesk::CoVesk(IUnknown* outer) : outer_(outer ? outer : &inner_)
{
    inner_.self = this;
    trace_.self = this;
    ++g_veskObjects;
}

CoVesk::~CoVesk()
{
    ClosePort();
    --g_veskObjects;
}

// ---- IUnknown -------------------------------------------------------------

HRESULT CoVesk::Inner::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown) {
        *ppv = static_cast<IUnknown*>(this);
    } else if (riid == IID_ICoVesk) {
        *ppv = static_cast<ICoVesk*>(self);
    } else if (riid == IID_ICoVeskTrace) {
        *ppv = static_cast<ICoVeskTrace*>(&self->trace_);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
}

ULONG CoVesk::Inner::AddRef() { return ++self->m_refs; }

ULONG CoVesk::Inner::Release()
{
    const ULONG left = --self->m_refs;
    if (left == 0)
        delete self;
    return left;
}

HRESULT CoVesk::QueryInterface(REFIID riid, void** ppv) { return outer_->QueryInterface(riid, ppv); }
ULONG CoVesk::AddRef() { return outer_->AddRef(); }
ULONG CoVesk::Release() { return outer_->Release(); }

// ---- Serial channel -------------------------------------------------------

serial::Timeouts CoVesk::IdleTimeouts() const
{
    const uint32_t c = CharTime();
    return {c + 15, c + 2, 5, c + 2, 15};
}

HRESULT CoVesk::OpenPort()
{
    if (m_line)
        return S_OK;
    if (m_port == 0 || m_lineBaud == 0)
        return VESK_E_FAIL;
    // Each transaction opens the port: its entry is looked up once.
    const std::string path = serial::PortPath(m_port);
    const std::string address = NetworkAddressAt(path);
    const HRESULT hr = address.empty() ? OpenTty(path) : OpenNetwork(address);
    if (hr == S_OK)
        m_timeouts = IdleTimeouts();
    return hr;
}

HRESULT CoVesk::OpenTty(const std::string& path)
{
    const int fd = serial::OpenExclusive(path);
    if (fd < 0) {
        switch (-fd) {
        case ENOENT:
        case ENXIO:
        case ENODEV: return VESK_E_NO_PORT;
        // Held by another open: flock, or TIOCEXCL set by a program that does not use flock.
        case EBUSY:
        case EWOULDBLOCK: return VESK_E_OPEN;
        // The user may not use the device (not in its group, dialout on
        // Debian); nobody else need hold it, so say so with the errno.
        case EACCES:
        case EPERM:
        // Anything else the system said (a folder or a looping link at the
        // entry) is passed on with its errno, so the message gives the cause.
        default: return VeskSystemError(-fd);
        }
    }
    termios line{};
    if (serial::GetLine(fd, &line) != 0) {
        serial::Close(fd);
        return VESK_E_GET_DCB;
    }
    if (serial::SetLine(fd, &line, m_lineBaud) != 0) {
        serial::Close(fd);
        return VESK_E_SET_DCB;
    }
    serial::ClearDtr(fd);
    serial::RequestLowLatency(fd);
    if (!serial::IsOpen(fd)) {
        serial::Close(fd);
        return VESK_E_GET_TIMEOUTS;
    }
    serial::RaiseRts(fd);
    m_line = std::make_unique<TtyLine>(fd);
    m_address.clear();
    return S_OK;
}

HRESULT CoVesk::OpenNetwork(const std::string& address)
{
    // The address goes with every failure as well, so that the trace and the
    // messages name the server that refused.
    m_address = address;
    if ((m_line = network_pool::Take(address, m_lineBaud)))
        return S_OK;
    int err = 0;
    std::unique_ptr<NetworkLine> line = NetworkLine::Open(address, m_lineBaud, &err);
    if (!line)
        return VeskSystemError(err);
    m_line = std::move(line);
    return S_OK;
}

void CoVesk::ClosePort()
{
    // A connection to a server is kept for the next transaction a moment;
    // for the program the port is closed all the same.
    if (m_line && !m_address.empty())
        network_pool::Park(std::move(m_line), m_address, m_lineBaud);
    m_line.reset();
}

void CoVesk::DropLine() { m_line.reset(); }

HRESULT CoVesk::LineFailed(int err)
{
    // A read or write call fails, in practice, only when the port has hung
    // up (adapter unplugged, pty closed). Held open, it would fail every later call too;
    // closed, the next call opens it afresh and Check reports the loss.
    // A connection that failed is not kept for reuse.
    DropLine();
    return VeskSystemError(err);
}

HRESULT CoVesk::SendFrame(const Bytes& frame)
{
    if (!m_line)
        return VESK_E_FAIL;
    // The transmit-empty event is what Drain waits for; the mask lives only
    // in the descriptor's state here, so it fails only with the descriptor.
    if (!m_line->Alive())
        return VESK_E_GET_MASK;
    // Whatever came unasked goes before the request: stray bytes and late
    // replies that are already in. A late reply still on its way is read past
    // by ReceiveFrame, which compares the reply's point with the request's.
    m_line->DiscardInput();
    if (int err = m_line->Write(frame, m_timeouts); err != 0)
        return LineFailed(err);
    m_line->Drain();
    return S_OK;
}

void CoVesk::WaitPumping(uint16_t ms)
{
    // The thread's events keep being dispatched: the program's timers and
    // windows stay alive while the line is quiet.
    if (ms != 0)
        serial::ContextSleep(ms);
}

HRESULT CoVesk::ReceiveFrame(const Bytes& request, Bytes* reply, uint8_t* resultCode)
{
    HRESULT hr = S_OK;
    if (!m_line)
        hr = VESK_E_PROCEDURE;
    else if (!m_line->Alive())
        hr = VESK_E_GET_TIMEOUTS;
    reply->clear();
    if (hr != S_OK)
        return hr;

    // A late reply to an earlier request can still be on its way; it names
    // another point and is read past, all within the one first-byte time-out.
    const int64_t firstByteEnd = monotonic::NowNs() + int64_t(kFirstByteTimeoutMs) * 1000000;
    const uint32_t c = CharTime();
    for (;;) {
        // Past the time-out one more quick look, for a reply queued right
        // behind a stale one; then no more, however many stale ones come.
        const int64_t leftMs = (firstByteEnd - monotonic::NowNs()) / 1000000;
        const bool lastLook = leftMs <= 0;
        m_timeouts = {serial::kMaxDword, serial::kMaxDword, lastLook ? 1u : static_cast<uint32_t>(leftMs), c + 2, 15};
        uint8_t first = 0;
        size_t got = 0;
        if (int err = m_line->Read(&first, 1, m_timeouts, &got); err != 0)
            return LineFailed(err);
        if (got == 0 || first == 0) {
            reply->clear();
            *resultCode = VESK_RC_NO_DATA;
            return S_OK;
        }
        const size_t rest = first & 0x7F;
        reply->assign(rest + 1, 0);
        (*reply)[0] = first;

        m_timeouts = {c + 40, c + 2, 5, c + 2, 15};
        if (int err = m_line->Read(reply->data() + 1, rest, m_timeouts, &got); err != 0)
            return LineFailed(err);
        // Only the bytes that arrived are judged: a frame cut short is partial.
        reply->resize(1 + got);
        if (!IsStaleReply(*reply, request, m_tunnel))
            break;
        trace::Late(m_port, m_address, *reply);
        if (lastLook) {
            reply->clear();
            *resultCode = VESK_RC_NO_DATA;
            return S_OK;
        }
    }
    *resultCode = CheckReply(*reply, m_tunnel);
    return S_OK;
}

// ---- Transactions ---------------------------------------------------------

HRESULT CoVesk::Transact(const Bytes& request, Bytes* reply, uint8_t* resultCode)
{
    if (m_inTransaction)
        return VESK_E_PROCEDURE;
    HRESULT hr = OpenPort();
    if (hr != S_OK)
        return hr;
    // The waits below dispatch the thread's events. A handler that calls this
    // object meanwhile would use or close the port under this exchange, so
    // such a call is refused while the flag is set.
    m_inTransaction = true;
    for (unsigned attempt = 0; attempt <= m_retries; ++attempt) {
        hr = SendFrame(request);
        trace::Sent(m_port, m_address, request, attempt + 1, hr);
        if (hr == S_OK) {
            WaitPumping(m_responseDelay);
            hr = ReceiveFrame(request, reply, resultCode);
            trace::Received(m_port, m_address, *reply, attempt + 1, hr, *resultCode);
            if (hr == S_OK && *resultCode == 0)
                break;
        }
        // A port that hung up is closed: no further attempt can reach the device.
        if (!PortOpen())
            break;
        if (attempt < m_retries)
            WaitPumping(kRetryPauseMs);
    }
    m_inTransaction = false;
    if (m_exclusive == 0)
        ClosePort();
    return hr;
}

HRESULT CoVesk::ReadValue(uint16_t point, unsigned size, uint32_t* value, uint8_t* resultCode)
{
    const Hold hold(this);
    *value = 0;
    const Bytes request = BuildRequest(point, false, {}, m_tunnel, resultCode);
    Bytes reply;
    const HRESULT hr = Transact(request, &reply, resultCode);
    if (hr == S_OK && *resultCode == 0)
        *resultCode = ExtractValue(reply, m_tunnel, size, value);
    return hr;
}

HRESULT CoVesk::WriteValue(uint16_t point, unsigned size, uint32_t value, uint8_t* resultCode)
{
    const Hold hold(this);
    Bytes data(size);
    for (unsigned i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    const Bytes request = BuildRequest(point, true, data, m_tunnel, resultCode);
    Bytes reply;
    return Transact(request, &reply, resultCode);
}

// ---- ICoVesk methods ------------------------------------------------------

HRESULT CoVesk::ReadU8(USHORT point, BYTE* data, BYTE* vesk_code)
{
    if (!data || !vesk_code)
        return E_POINTER;
    uint32_t value = 0;
    const HRESULT hr = ReadValue(point, 1, &value, vesk_code);
    *data = static_cast<BYTE>(value);
    return hr;
}

HRESULT CoVesk::ReadU16(USHORT point, USHORT* data, BYTE* vesk_code)
{
    if (!data || !vesk_code)
        return E_POINTER;
    uint32_t value = 0;
    const HRESULT hr = ReadValue(point, 2, &value, vesk_code);
    *data = static_cast<USHORT>(value);
    return hr;
}

HRESULT CoVesk::ReadU24(USHORT point, UINT* data, BYTE* vesk_code)
{
    if (!data || !vesk_code)
        return E_POINTER;
    return ReadValue(point, 3, data, vesk_code);
}

HRESULT CoVesk::ReadU32(USHORT point, UINT* data, BYTE* vesk_code)
{
    if (!data || !vesk_code)
        return E_POINTER;
    return ReadValue(point, 4, data, vesk_code);
}

HRESULT CoVesk::ReadFloat(USHORT point, float* data, BYTE* vesk_code)
{
    if (!data || !vesk_code)
        return E_POINTER;
    uint32_t bits = 0;
    const HRESULT hr = ReadValue(point, 4, &bits, vesk_code);
    std::memcpy(data, &bits, sizeof bits);
    return hr;
}

HRESULT CoVesk::ReadBytes(USHORT point, BYTE* size, BYTE** data, BYTE* vesk_code)
{
    if (!size || !data || !vesk_code)
        return E_POINTER;
    const Hold hold(this);
    *data = nullptr;
    const Bytes request = BuildRequest(point, false, {}, m_tunnel, vesk_code);
    Bytes reply;
    const HRESULT hr = Transact(request, &reply, vesk_code);
    if (hr == S_OK && *vesk_code == 0 && *size != 0) {
        const Bytes received = ExtractData(reply, m_tunnel);
        *data = static_cast<BYTE*>(CoTaskMemAlloc(received.size()));
        if (!*data)
            return E_OUTOFMEMORY;
        if (!received.empty())
            std::memcpy(*data, received.data(), received.size());
        *size = static_cast<BYTE>(received.size());
    } else {
        // The caller frees what it receives in every case.
        *data = static_cast<BYTE*>(CoTaskMemAlloc(1));
        *size = 0;
        if (!*data)
            return E_OUTOFMEMORY;
    }
    return hr;
}

HRESULT CoVesk::WriteU8(USHORT point, BYTE data, BYTE* vesk_code)
{
    return vesk_code ? WriteValue(point, 1, data, vesk_code) : E_POINTER;
}

HRESULT CoVesk::WriteU16(USHORT point, USHORT data, BYTE* vesk_code)
{
    return vesk_code ? WriteValue(point, 2, data, vesk_code) : E_POINTER;
}

HRESULT CoVesk::WriteU24(USHORT point, UINT data, BYTE* vesk_code)
{
    return vesk_code ? WriteValue(point, 3, data, vesk_code) : E_POINTER;
}

HRESULT CoVesk::WriteU32(USHORT point, UINT data, BYTE* vesk_code)
{
    return vesk_code ? WriteValue(point, 4, data, vesk_code) : E_POINTER;
}

HRESULT CoVesk::WriteFloat(USHORT point, float data, BYTE* vesk_code)
{
    if (!vesk_code)
        return E_POINTER;
    uint32_t bits = 0;
    std::memcpy(&bits, &data, sizeof bits);
    return WriteValue(point, 4, bits, vesk_code);
}

HRESULT CoVesk::WriteBytes(USHORT point, BYTE size, BYTE* data, BYTE* vesk_code)
{
    if (!vesk_code || (size != 0 && !data))
        return E_POINTER;
    const Bytes bytes(data, data + size);
    const Bytes request = BuildRequest(point, true, bytes, m_tunnel, vesk_code);
    if (request.empty())
        return S_OK;  // refused before anything was opened or sent
    const Hold hold(this);
    Bytes reply;
    return Transact(request, &reply, vesk_code);
}

HRESULT CoVesk::Check()
{
    if (m_inTransaction)
        return VESK_E_PROCEDURE;
    const HRESULT hr = OpenPort();
    if (m_exclusive == 0)
        ClosePort();
    return hr;
}

// ---- Properties -----------------------------------------------------------
// Setters refuse while a transaction runs: each one changes what the exchange
// in progress is using.

HRESULT CoVesk::get_baud(UINT* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_baud;
    return S_OK;
}

HRESULT CoVesk::put_baud(UINT newVal)
{
    if (m_inTransaction)
        return VESK_E_PROCEDURE;
    if (!Supported(newVal))
        return S_OK;  // an unsupported rate is ignored
    if (newVal != m_baud)
        ClosePort();
    m_baud = newVal;
    m_lineBaud = newVal;
    return S_OK;
}

HRESULT CoVesk::get_port(BYTE* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_port;
    return S_OK;
}

HRESULT CoVesk::put_port(BYTE newVal)
{
    if (m_inTransaction)
        return VESK_E_PROCEDURE;
    if (newVal != m_port)
        ClosePort();
    m_port = newVal;
    return S_OK;
}

HRESULT CoVesk::get_responseDelay(USHORT* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_responseDelay;
    return S_OK;
}

HRESULT CoVesk::put_responseDelay(USHORT newVal)
{
    if (m_inTransaction)
        return VESK_E_PROCEDURE;
    m_responseDelay = newVal <= kMinResponseDelay ? kMinResponseDelay : newVal;
    return S_OK;
}

HRESULT CoVesk::get_exclusive(BYTE* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_exclusive;
    return S_OK;
}

HRESULT CoVesk::put_exclusive(BYTE newVal)
{
    if (m_inTransaction)
        return VESK_E_PROCEDURE;
    m_exclusive = newVal != 0 ? 1 : 0;
    if (m_exclusive == 0)
        ClosePort();
    return S_OK;
}

HRESULT CoVesk::get_retries(BYTE* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_retries;
    return S_OK;
}

HRESULT CoVesk::put_retries(BYTE newVal)
{
    if (m_inTransaction)
        return VESK_E_PROCEDURE;
    m_retries = newVal;
    return S_OK;
}

HRESULT CoVesk::get_tunnel(USHORT* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_tunnel;
    return S_OK;
}

HRESULT CoVesk::put_tunnel(USHORT newVal)
{
    if (m_inTransaction)
        return VESK_E_PROCEDURE;
    m_tunnel = newVal;
    return S_OK;
}
