// CoVesk's ICoVeskTrace: reads the process's trace ring. It shares the
// object's IUnknown and reference count.
#include "link/CoVesk.h"
#include "link/TraceRing.h"

// All three calls go to the owner, so a client that holds just this interface keeps the whole
// object alive.
HRESULT CoVesk::TraceAccess::QueryInterface(REFIID riid, void** ppv) { return self->QueryInterface(riid, ppv); }
ULONG CoVesk::TraceAccess::AddRef() { return self->AddRef(); }
ULONG CoVesk::TraceAccess::Release() { return self->Release(); }

HRESULT CoVesk::TraceAccess::ReadFrames(uint64_t after, ULONG capacity, VeskTraceFrame* frames, ULONG* count)
{
    // A null `frames` passes when `capacity` is 0, but `count` is required in either case.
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
