/*
 * Pulls traced frames from the link component in batches, keeping the last sequence number so the
 * next read resumes there. Until Open succeeds, ReadNew appends nothing and FileProblem returns an
 * empty string.
 */
#include "client/CVeskTraceReader.h"

namespace {

constexpr char kProgId[] = "vesk_com.CoVesk";
constexpr ULONG kBatch = 512;

}  // namespace

CVeskTraceReader::~CVeskTraceReader()
{
    if (m_pTrace)
        m_pTrace->Release();
}

HRESULT CVeskTraceReader::Open()
{
    if (m_pTrace)
        return S_OK;
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kProgId, &clsid);
    if (hr != S_OK)
        return hr;
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (hr == S_OK)
        hr = unknown->QueryInterface(IID_ICoVeskTrace, reinterpret_cast<void**>(&m_pTrace));
    // The trace interface holds its own reference, so the object outlives this release.
    if (unknown)
        unknown->Release();
    if (hr != S_OK)
        m_pTrace = nullptr;
    return hr;
}

size_t CVeskTraceReader::ReadNew(std::vector<VeskTraceFrame>* frames)
{
    if (!m_pTrace)
        return 0;
    size_t added = 0;
    for (;;) {
        const size_t at = frames->size();
        frames->resize(at + kBatch);
        ULONG count = 0;
        // A failed read counts as zero frames: the resize below drops the unused batch, and
        // earlier batches stay.
        if (m_pTrace->ReadFrames(m_last, kBatch, frames->data() + at, &count) != S_OK)
            count = 0;
        frames->resize(at + count);
        if (count == 0)
            return added;
        const uint64_t first = (*frames)[at].sequence;
        // With m_last 10 and first 15, frames 11 to 14 are gone: 15 - 10 - 1 = 4. While m_last is
        // 0, no gap is counted.
        if (m_last != 0 && first > m_last + 1)
            m_missed += first - m_last - 1;
        m_last = frames->back().sequence;
        added += count;
        if (count < kBatch)
            return added;
    }
}

std::string CVeskTraceReader::FileProblem() const
{
    if (!m_pTrace)
        return std::string();
    char text[1024];
    ULONG length = 0;
    if (m_pTrace->ReadFileProblem(sizeof text, text, &length) != S_OK)
        return std::string();
    return text;
}
