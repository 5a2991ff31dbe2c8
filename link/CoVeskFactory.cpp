/*
 * Hands out CoVesk objects through one static factory that has no reference count of its own: its
 * references and LockServer both move the module-wide g_veskLocks. DllCanUnloadNow reads that
 * counter beside g_veskObjects, so one factory reference is enough to keep the library loaded.
 */
#include "link/CoVeskFactory.h"

#include "link/CoVesk.h"

#include <new>

CoVeskFactory& CoVeskFactory::Instance()
{
    static CoVeskFactory factory;
    return factory;
}

HRESULT CoVeskFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CoVeskFactory::AddRef() { return static_cast<ULONG>(++g_veskLocks); }
ULONG CoVeskFactory::Release() { return static_cast<ULONG>(--g_veskLocks); }

HRESULT CoVeskFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // An aggregating outer object may only ask for the inner IUnknown.
    if (outer && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    CoVesk* object = new (std::nothrow) CoVesk(outer);
    if (!object)
        return E_OUTOFMEMORY;
    // The query goes to the inner IUnknown, not to the outer object, so an aggregating caller gets
    // the part it must own.
    IUnknown* inner = object->InnerUnknown();
    const HRESULT hr = inner->QueryInterface(riid, ppv);
    inner->Release();  // drops the creation reference; a failed query destroys the object
    return hr;
}

HRESULT CoVeskFactory::LockServer(int lock)
{
    if (lock)
        ++g_veskLocks;
    else
        --g_veskLocks;
    return S_OK;
}
