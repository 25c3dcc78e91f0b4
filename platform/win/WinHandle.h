// Kernel handles of the layer (files, find searches, processes, crypto contexts): one table, so that
// CloseHandle and the typed calls can tell a live handle of the right kind from anything else.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#include <memory>

class QvKernelObject {
 public:
  virtual ~QvKernelObject() = default;
};

// Registers an object and answers its new handle; the table holds it until QvCloseHandleObject.
QV_WINAPI HANDLE QvRegisterHandle(std::shared_ptr<QvKernelObject> object);
QV_WINAPI std::shared_ptr<QvKernelObject> QvLookupHandle(HANDLE handle);
// Removes the handle; false when it is not live.
QV_WINAPI bool QvReleaseHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> QvHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(QvLookupHandle(handle));
}

QV_WINAPI BOOL CloseHandle(HANDLE handle);
