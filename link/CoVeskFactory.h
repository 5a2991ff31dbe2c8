// The class factory of CoVesk. One static instance; holding it counts as a
// server lock, so the library is not unloaded under a client's feet.
#pragma once

#include "platform/com/Com.h"

class CoVeskFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(int lock) override;

    static CoVeskFactory& Instance();
};
