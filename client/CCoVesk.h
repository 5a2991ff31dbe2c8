// IVesk on top of the vesk_com link component. Every operation creates a
// fresh component instance with the current settings (which opens the port),
// calls it, and reports failures to the user in an "Error" box.
#pragma once

#include "client/IVesk.h"
#include "platform/com/Com.h"

#include <cstdint>
#include <optional>

struct ICoVesk;

class CCoVesk : public IVesk {
public:
    // True while a component call of this link runs (its wait dispatches
    // events, so a handler can run in the middle of it).
    bool InCall() const { return m_bInCall; }

    CCoVesk() = default;
    ~CCoVesk() override;
    CCoVesk(const CCoVesk&) = delete;
    CCoVesk& operator=(const CCoVesk&) = delete;

    bool WriteBytes(uint16_t point, uint8_t size, const uint8_t* bytes) override;
    bool WriteFloat(uint16_t point, float value) override;
    bool WriteU32(uint16_t point, uint32_t value) override;
    bool WriteS32(uint16_t point, int32_t value) override;
    bool WriteU24(uint16_t point, uint32_t value) override;
    bool WriteS24(uint16_t point, int32_t value) override;
    bool WriteU16(uint16_t point, uint16_t value) override;
    bool WriteS16(uint16_t point, int16_t value) override;
    bool WriteU8(uint16_t point, uint8_t value) override;
    bool WriteS8(uint16_t point, int8_t value) override;

    bool ReadBytes(uint16_t point, uint8_t expectedSize, uint8_t* destination) override;
    bool ReadFloat(uint16_t point, float* destination) override;
    bool ReadU32(uint16_t point, uint32_t* destination) override;
    bool ReadS32(uint16_t point, int32_t* destination) override;
    bool ReadU24(uint16_t point, uint32_t* destination) override;
    bool ReadS24(uint16_t point, int32_t* destination) override;
    bool ReadU16(uint16_t point, uint16_t* destination) override;
    bool ReadS16(uint16_t point, int16_t* destination) override;
    bool ReadU8(uint16_t point, uint8_t* destination) override;
    bool ReadS8(uint16_t point, int8_t* destination) override;

    bool Check() override;

    void SetTunnel(uint16_t tunnelPoint) override;
    void ClearTunnel() override;
    bool GetTunnel(bool* isSet, uint16_t* tunnelPoint) const override;

    uint8_t GetResultCode() const override;

    void SetBaud(uint32_t baud) override;
    uint32_t GetBaud() const override;
    void SetPort(uint8_t port) override;
    uint8_t GetPort() const override;
    void SetResponseDelay(uint16_t delay) override;
    uint16_t GetResponseDelay() const override;
    void SetExclusive(uint8_t exclusive) override;
    uint8_t GetExclusive() const override;
    void SetRetries(uint8_t retries) override;
    uint8_t GetRetries() const override;

    // Whether non-zero result codes are shown in a box (they are by default).
    void SetReportResults(bool report);
    // The point of the latest typed call, whether or not it went well.
    uint16_t GetCallPoint() const { return m_callPoint; }

protected:
    // Clears the result code and replaces the held component instance by a
    // new one carrying the current settings. False (after reporting) when
    // that fails; false without a box when baud or port is unset.
    bool PrepareLink();
    // Shows the text for a failed component call.
    void ReportComError(HRESULT hr);
    // Stores the result code, shows it when non-zero and reporting is on,
    // and answers whether it is 0.
    bool ReportResultCode(uint16_t point, uint8_t code);

private:
    // Marks one device call as running, from preparing the link to the last
    // box about its outcome. A call made while another one runs is refused
    // with a box (VESK_E_PROCEDURE).
    class CallScope {
    public:
        explicit CallScope(CCoVesk& link);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;
        bool Refused() const { return refused_; }

    private:
        CCoVesk& link_;
        bool refused_;
    };

    // Prepares the link and runs one component call with a result code
    // cleared beforehand. Empty when no answer came (link not prepared or
    // the call failed, both reported); else whether the result code was 0.
    template <class Call>
    std::optional<bool> Exchange(uint16_t point, Call&& call);
    template <class Wire, class Value, class Call>
    bool ReadInto(uint16_t point, Value* destination, Call&& call);

    ICoVesk* m_pLink = nullptr;
    uint32_t m_baud = 0;
    uint8_t m_port = 0;
    uint16_t m_responseDelay = 0;
    uint8_t m_exclusive = 0;
    uint8_t m_retries = 0;
    uint8_t m_resultCode = 0;
    uint8_t m_reportResults = 1;
    uint8_t m_reportComErrors = 1;
    uint16_t m_tunnel = 0;
    bool m_bInCall = false;  // a component call of this link is running
    uint16_t m_callPoint = 0;
};

// The words of a one-byte result code, as the result-code box says them.
const char* VeskResultCodeText(uint8_t code);
