#pragma once
#include "core/text/qxi_string.h"

class DS_DocResManager;

// Base of helpers that own default-pool objects, which a device reset destroys. Each one
// is filed in a document's registry under a fresh GUID name, and the document releases and
// restores it around the reset.
//
// An object made while a document is current registers at once; one made while none is
// (while the project is read) registers when it first creates device objects, through
// EnsureRegistered, so that no default-pool object escapes a reset.
class QXI_LosableObj {
 public:
  virtual void ReleaseDeviceObjects() = 0;
  virtual void RestoreDeviceObjects() = 0;
  virtual void OnScreenSizeChanged() {}

  // Leaves the registry it is in.
  virtual ~QXI_LosableObj();

  const qxi_string& Name() const { return name_; }
  // The document it is registered with, or null.
  DS_DocResManager* Document() const { return document_; }

 protected:
  QXI_LosableObj();
  // A copy is an object of its own: a fresh name and its own registration.
  QXI_LosableObj(const QXI_LosableObj&);
  QXI_LosableObj& operator=(const QXI_LosableObj&) { return *this; }

  // Registers with the current document unless already registered. Derived classes call
  // it whenever they create device objects.
  void EnsureRegistered();

 private:
  friend class DS_DocResManager;

  qxi_string name_;
  DS_DocResManager* document_ = nullptr;
};
