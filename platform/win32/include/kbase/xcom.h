#pragma once

#include <shlobj.h>

#include <memory>

/// Creates a COM object. The only class is the shell link.
extern "C" HRESULT _XCoCreateInstance(const GUID &classId, IUnknown *outer, DWORD context,
                                      const GUID &interfaceId, void **object);

namespace kbase {

struct ComRelease
{
    void operator()(IUnknown *object) const { object->Release(); }
};

template<class Interface>
using ComPtr = std::unique_ptr<Interface, ComRelease>;

// Both are null on failure.

inline ComPtr<IShellLinkA> createShellLink()
{
    void *object = nullptr;
    _XCoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object);
    return ComPtr<IShellLinkA>(static_cast<IShellLinkA *>(object));
}

inline ComPtr<IPersistFile> persistFileOf(IUnknown &unknown)
{
    void *object = nullptr;
    unknown.QueryInterface(IID_IPersistFile, &object);
    return ComPtr<IPersistFile>(static_cast<IPersistFile *>(object));
}

} // namespace kbase
