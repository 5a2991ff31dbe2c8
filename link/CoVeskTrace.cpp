// CoVesk's ICoVeskTrace: reads the process's trace ring. It shares the
// object's IUnknown and reference count.
#include "link/CoVesk.h"
#include "link/TraceFile.h"
#include "link/TraceRing.h"

#include <algorithm>
#include <cstring>

// The IUnknown calls go on to the owning object, so a client holding only the trace pointer still
// keeps the CoVesk alive. The other methods copy out process-wide data and use no state of the
// link.
HRESULT CoVesk::TraceAccess::QueryInterface(REFIID riid, void** ppv) { return self->QueryInterface(riid, ppv); }
ULONG CoVesk::TraceAccess::AddRef() { return self->AddRef(); }
ULONG CoVesk::TraceAccess::Release() { return self->Release(); }

HRESULT CoVesk::TraceAccess::ReadFrames(uint64_t after, ULONG capacity, VeskTraceFrame* frames, ULONG* count)
{
    // A null `frames` is accepted only with capacity 0.
    if (!count || (capacity != 0 && !frames))
        return E_POINTER;
    *count = static_cast<ULONG>(TraceRing::Process().Read(after, capacity, frames));
    return S_OK;
}

HRESULT CoVesk::TraceAccess::get_lastSequence(uint64_t* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = TraceRing::Process().LastSequence();
    return S_OK;
}

HRESULT CoVesk::TraceAccess::ReadFileProblem(ULONG capacity, char* text, ULONG* length)
{
    if (!length || (capacity != 0 && !text))
        return E_POINTER;
    const std::string problem = TraceFile::Process().Problem();
    *length = static_cast<ULONG>(problem.size());
    // `*length` is already the full length without the terminator, so a call with capacity 0 can
    // ask for the size first.
    if (capacity != 0) {
        // The last byte is kept for the terminator: with capacity 8, a 20-character text gives 7
        // characters and a zero, while `*length` says 20. At capacity 0 the unsigned subtraction
        // would wrap, hence the test above.
        const std::size_t copied = std::min<std::size_t>(problem.size(), capacity - 1);
        std::memcpy(text, problem.data(), copied);
        text[copied] = 0;
    }
    return S_OK;
}
