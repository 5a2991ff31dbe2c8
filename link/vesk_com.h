// Public interface of the vesk_com link component: the class, interface and
// type library identifiers, the ICoVesk function table, the HRESULTs and
// one-byte result codes its methods return, and the frame trace (ICoVeskTrace).
#pragma once

#include "platform/com/Com.h"

extern "C" {
extern const CLSID CLSID_CoVesk;
extern const IID IID_ICoVesk;
extern const IID IID_ICoVeskTrace;
extern const GUID LIBID_VESK_COMLib;
}

// Failure HRESULTs of the link component.
// Reading with the port closed, or a call made while another call on the same
// object is still running (from a handler dispatched during its waits).
constexpr HRESULT VESK_E_PROCEDURE = MakeHResult(0xA0000001);
constexpr HRESULT VESK_E_NO_PORT = MakeHResult(0xA0000002);
constexpr HRESULT VESK_E_OPEN = MakeHResult(0xA0000003);
constexpr HRESULT VESK_E_GET_DCB = MakeHResult(0xA0000004);
constexpr HRESULT VESK_E_SET_DCB = MakeHResult(0xA0000005);
constexpr HRESULT VESK_E_GET_TIMEOUTS = MakeHResult(0xA0000006);
constexpr HRESULT VESK_E_SET_TIMEOUTS = MakeHResult(0xA0000007);
constexpr HRESULT VESK_E_GET_MASK = MakeHResult(0xA0000008);
constexpr HRESULT VESK_E_SET_MASK = MakeHResult(0xA0000009);
// Known to the program's texts; the component itself never returns these three.
constexpr HRESULT VESK_E_WRITE = MakeHResult(0xA000000A);
constexpr HRESULT VESK_E_READ = MakeHResult(0xA000000B);
constexpr HRESULT VESK_E_TIMEOUT = MakeHResult(0xA000000C);
constexpr HRESULT VESK_E_FAIL = MakeHResult(0xA000FFFF);
// A failed read or write call of the port, or a port the user may not open:
// this bit ORed with the errno.
// The severity bit is clear, so callers must treat any non-zero HRESULT as failure.
constexpr HRESULT VESK_E_SYSTEM = MakeHResult(0x28000000);
constexpr HRESULT VeskSystemError(int err) { return VESK_E_SYSTEM | (err & 0xFFFF); }

// One-byte result codes made on the PC side; any other non-zero code comes
// from a device's error reply.
constexpr uint8_t VESK_RC_OK = 0;
constexpr uint8_t VESK_RC_OVERRUN = 129;
constexpr uint8_t VESK_RC_CHECKSUM = 130;
constexpr uint8_t VESK_RC_PARTIAL = 131;
constexpr uint8_t VESK_RC_NO_DATA = 135;
constexpr uint8_t VESK_RC_PAYLOAD = 136;
constexpr uint8_t VESK_RC_TUNNEL_OVERRUN = 193;
constexpr uint8_t VESK_RC_TUNNEL_CHECKSUM = 194;
constexpr uint8_t VESK_RC_TUNNEL_PARTIAL = 195;
constexpr uint8_t VESK_RC_TUNNEL_PAYLOAD = 200;

// Slots 3 to 27 follow IUnknown's three, in the order of vesk_com.idl.
struct ICoVesk : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ReadU8(USHORT point, BYTE* data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadU16(USHORT point, USHORT* data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadU24(USHORT point, UINT* data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadU32(USHORT point, UINT* data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadFloat(USHORT point, float* data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadBytes(USHORT point, BYTE* size, BYTE** data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteU8(USHORT point, BYTE data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteU16(USHORT point, USHORT data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteU24(USHORT point, UINT data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteU32(USHORT point, UINT data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteFloat(USHORT point, float data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBytes(USHORT point, BYTE size, BYTE* data, BYTE* vesk_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE Check() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_baud(UINT* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_baud(UINT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_port(BYTE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_port(BYTE newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_responseDelay(USHORT* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_responseDelay(USHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_exclusive(BYTE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_exclusive(BYTE newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_retries(BYTE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_retries(BYTE newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_tunnel(USHORT* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_tunnel(USHORT newVal) = 0;
};

// ---- Frame trace ----------------------------------------------------------
// Every frame the library sends or receives, in one ring for the whole
// process (all objects share it). Reached by QueryInterface on any CoVesk.

// What a trace line records.
constexpr uint8_t VESK_TRACE_TX = 1;       // a request as sent
constexpr uint8_t VESK_TRACE_RX = 2;       // the reply to it, checked: vesk_code says how
constexpr uint8_t VESK_TRACE_TIMEOUT = 3;  // no reply within the time-out (vesk_code 135)
constexpr uint8_t VESK_TRACE_LATE = 4;     // a reply to an earlier request, read past
constexpr uint8_t VESK_TRACE_FAIL = 5;     // the port failed while sending or reading (hr)

constexpr unsigned VESK_TRACE_MAX_BYTES = 128;  // a frame's count byte allows no more

struct VeskTraceFrame {
    uint64_t sequence;  // 1 for the process's first frame, one up per line
    int64_t timeUs;     // CLOCK_MONOTONIC in microseconds
    HRESULT hr;         // S_OK but for VESK_TRACE_FAIL
    BYTE port;          // COM port number
    BYTE kind;          // VESK_TRACE_TX ... VESK_TRACE_FAIL
    BYTE vesk_code;     // result code of a reply, time-out or failure
    BYTE attempt;       // 1 for the first try of a transaction, 0 for a late reply
    BYTE size;          // bytes used in data
    BYTE data[VESK_TRACE_MAX_BYTES];
};

// Slots 3 to 5 follow IUnknown's three, in the order of vesk_com.idl.
struct ICoVeskTrace : IUnknown {
    // Copies the frames numbered above `after`, oldest first, at most
    // `capacity` of them; `*count` says how many. Frames the ring has already
    // dropped are skipped: a gap in the numbers shows where.
    virtual HRESULT STDMETHODCALLTYPE ReadFrames(uint64_t after, ULONG capacity, VeskTraceFrame* frames,
                                                 ULONG* count) = 0;
    // The number of the newest frame, 0 before the first.
    virtual HRESULT STDMETHODCALLTYPE get_lastSequence(uint64_t* pVal) = 0;
    // What went wrong with the VESK_TRACE file, in words naming it, empty
    // while it is written or when none is named: `*length` bytes, of which
    // at most capacity - 1 are copied to text with a NUL after them.
    virtual HRESULT STDMETHODCALLTYPE ReadFileProblem(ULONG capacity, char* text, ULONG* length) = 0;
};
