/*
 * Holds the generic family's registry, made on first use, and reads tagged objects through it.
 */
#include "core/registry/registry.h"

ClassRegistry<IOF_Virtual_Reader>& IOF_Virtual_Reader::ReaderRegistry() {
  static ClassRegistry<IOF_Virtual_Reader> registry;
  return registry;
}

std::unique_ptr<DS_IOF_Item> IOF_Virtual_Reader::ReadByClassName(DS_IOF_Archive& archive) {
  return ReadTaggedObject(ReaderRegistry(), archive);
}
