#pragma once
#include <memory>

#include "core/registry/registry.h"

class MediaParam;
// The editing side's visitor; the player visits no graph.
class GraphVisitor;

// A one-dimensional function y = f(x), used as a profile over a normalised range.
class QXI_VGraph : public DS_IOF_Item, public IOF_Family<QXI_VGraph> {
 public:
  // Keeps the family's operations in the order the stored classes were built with; no
  // graph kind does anything here.
  virtual void Reserved(void*) {}
  // The parameter that carries the graph's own changes; no graph kind has one.
  virtual MediaParam* GetParam() { return nullptr; }
  virtual const char* GetTypeName() const = 0;
  virtual bool Accept(GraphVisitor& visitor) { return false; }
  // f(x). `cursor` is the caller's position in the keys; it only ever moves forward.
  virtual float Evaluate(float x, int& cursor) const = 0;
  // The key at `index`; false, with the outputs untouched, when there is none.
  virtual bool GetKey(int index, float& x, float& y) const { return false; }

  // The base block has no fields.
  void Load(DS_IOF_Archive&, int) {}

 protected:
  static void SaveBaseBlock(DS_IOF_Archive& archive) { archive.WriteBlockHead(L"QXI_VGraph", 1); }
};
