// The CoVesk component object: one serial link with its settings, the serial
// channel (open, send, pumping wait, receive, close) and the point
// transactions behind the ICoVesk methods.
#pragma once

#include "link/SerialLine.h"
#include "link/VeskFrame.h"
#include "link/vesk_com.h"

#include <atomic>

class CoVesk final : public ICoVesk {
public:
    // `outer` is the controlling unknown when the object is aggregated.
    explicit CoVesk(IUnknown* outer);
    CoVesk(const CoVesk&) = delete;
    CoVesk& operator=(const CoVesk&) = delete;

    // The non-delegating IUnknown that a creator or an aggregating outer object holds.
    IUnknown* InnerUnknown() { return &inner_; }

    // IUnknown (delegates to the controlling unknown)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ICoVesk
    HRESULT STDMETHODCALLTYPE ReadU8(USHORT point, BYTE* data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE ReadU16(USHORT point, USHORT* data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE ReadU24(USHORT point, UINT* data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE ReadU32(USHORT point, UINT* data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE ReadFloat(USHORT point, float* data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE ReadBytes(USHORT point, BYTE* size, BYTE** data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE WriteU8(USHORT point, BYTE data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE WriteU16(USHORT point, USHORT data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE WriteU24(USHORT point, UINT data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE WriteU32(USHORT point, UINT data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE WriteFloat(USHORT point, float data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE WriteBytes(USHORT point, BYTE size, BYTE* data, BYTE* vesk_code) override;
    HRESULT STDMETHODCALLTYPE Check() override;
    HRESULT STDMETHODCALLTYPE get_baud(UINT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_baud(UINT newVal) override;
    HRESULT STDMETHODCALLTYPE get_port(BYTE* pVal) override;
    HRESULT STDMETHODCALLTYPE put_port(BYTE newVal) override;
    HRESULT STDMETHODCALLTYPE get_responseDelay(USHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_responseDelay(USHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_exclusive(BYTE* pVal) override;
    HRESULT STDMETHODCALLTYPE put_exclusive(BYTE newVal) override;
    HRESULT STDMETHODCALLTYPE get_retries(BYTE* pVal) override;
    HRESULT STDMETHODCALLTYPE put_retries(BYTE newVal) override;
    HRESULT STDMETHODCALLTYPE get_tunnel(USHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_tunnel(USHORT newVal) override;

    // Serial channel
    HRESULT OpenPort();
    void ClosePort();
    HRESULT SendFrame(const Bytes& frame);
    // Waits while the calling thread's events keep being dispatched.
    static void WaitPumping(uint16_t ms);
    // Reads the reply to `request`, passing over late replies to earlier ones.
    HRESULT ReceiveFrame(const Bytes& request, Bytes* reply, uint8_t* resultCode);
    bool PortOpen() const { return m_fd >= 0; }

    // Point transactions
    HRESULT Transact(const Bytes& request, Bytes* reply, uint8_t* resultCode);
    HRESULT ReadValue(uint16_t point, unsigned size, uint32_t* value, uint8_t* resultCode);
    HRESULT WriteValue(uint16_t point, unsigned size, uint32_t value, uint8_t* resultCode);

    // The character-time factor all time-outs are built from.
    uint32_t CharTime() const { return m_lineBaud ? 38400 / m_lineBaud : 0; }

private:
    ~CoVesk();

    struct Inner final : IUnknown {
        CoVesk* self = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
    };

    // ICoVeskTrace, whose frames come from the process's trace ring
    // (CoVeskTrace.cpp); its IUnknown is the object's.
    struct TraceAccess final : ICoVeskTrace {
        CoVesk* self = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE ReadFrames(uint64_t after, ULONG capacity, VeskTraceFrame* frames,
                                             ULONG* count) override;
        HRESULT STDMETHODCALLTYPE get_lastSequence(uint64_t* pVal) override;
        HRESULT STDMETHODCALLTYPE ReadFileProblem(ULONG capacity, char* text, ULONG* length) override;
    };

    // Held by every method that runs a transaction: a handler dispatched
    // during its waits may drop the caller's last reference, and the object
    // must outlive the call that is still running in it.
    class Hold {
    public:
        explicit Hold(CoVesk* self) : self_(self) { self_->AddRef(); }
        ~Hold() { self_->Release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CoVesk* self_;
    };

    serial::Timeouts IdleTimeouts() const;
    // Closes the port after a failed read or write call; the VESK_E_SYSTEM form of err.
    HRESULT LineFailed(int err);

    Inner inner_;
    TraceAccess trace_;
    IUnknown* outer_;
    std::atomic<ULONG> m_refs{1};

    uint32_t m_baud = 0;
    uint32_t m_lineBaud = 0;
    uint8_t m_port = 0;
    uint16_t m_responseDelay = 20;
    uint16_t m_tunnel = 0;
    uint8_t m_exclusive = 0;
    uint8_t m_retries = 0;
    int m_fd = -1;  // the port counts as open exactly while this is valid
    bool m_inTransaction = false;  // other calls are refused while it is set
    serial::Timeouts m_timeouts;
};

// Live objects and server locks of the library, for DllCanUnloadNow.
extern std::atomic<long> g_veskObjects;
extern std::atomic<long> g_veskLocks;
