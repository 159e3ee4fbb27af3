#pragma once
#include <initializer_list>
#include <memory>
#include <unordered_map>

#include "core/archive/archive.h"
#include "core/registry/item.h"

// One family's map from class tag to reader. Tags compare ordinally: case and trailing
// characters matter. The registry never owns its readers. Hashed, since every object read
// looks its tag up: one hash of the tag and a compare or two, not a compare per tree level.
template <class Reader>
class ClassRegistry {
 public:
  // Inserts or replaces.
  void Set(const qxi_string& tag, Reader* reader) { readers_[tag] = reader; }
  Reader* Find(const qxi_string& tag) const {
    const auto it = readers_.find(tag);
    return it == readers_.end() ? nullptr : it->second;
  }
  size_t Size() const { return readers_.size(); }

 private:
  std::unordered_map<qxi_string, Reader*> readers_;
};

// Reader of the generic family: every scene object read by its tag alone.
class IOF_Virtual_Reader {
 public:
  virtual std::unique_ptr<DS_IOF_Item> Read(DS_IOF_Archive& archive, int version) = 0;

  static ClassRegistry<IOF_Virtual_Reader>& ReaderRegistry();
  static std::unique_ptr<DS_IOF_Item> ReadByClassName(DS_IOF_Archive& archive);

 protected:
  ~IOF_Virtual_Reader() = default;
};

template <class T>
class IOF_Virtual_ReaderT final : public IOF_Virtual_Reader {
 public:
  std::unique_ptr<DS_IOF_Item> Read(DS_IOF_Archive& archive, int version) override {
    auto object = std::make_unique<T>();
    object->Load(archive, version);
    return object;
  }
};

// Reader of a family read through a common base; it also makes blank objects by tag.
template <class Base>
class IOF_Virtual_ReaderII {
 public:
  virtual std::unique_ptr<Base> Read(DS_IOF_Archive& archive, int version) = 0;
  virtual std::unique_ptr<Base> Create() = 0;

 protected:
  ~IOF_Virtual_ReaderII() = default;
};

template <class T, class Base>
class IOF_Virtual_ReaderT_II final : public IOF_Virtual_ReaderII<Base> {
 public:
  std::unique_ptr<Base> Read(DS_IOF_Archive& archive, int version) override {
    auto object = std::make_unique<T>();
    object->Load(archive, version);
    return object;
  }
  std::unique_ptr<Base> Create() override { return std::make_unique<T>(); }
};

// The registry of the family whose common base is Base (QXI_IOF_Item, DS_2D_Light,
// QXI_TextureSRC, DS_SlideContainer, QXI_VGeom2D, QXI_VGraph, QXI_VFigure, QXI_Timing,
// EffectAttachment, PtclSysOrigin). Made on first use.
template <class Base>
ClassRegistry<IOF_Virtual_ReaderII<Base>>& FamilyRegistry() {
  static ClassRegistry<IOF_Virtual_ReaderII<Base>> registry;
  return registry;
}

// Reads a class tag and a version, then lets the tag's reader build and load the object.
// An unknown tag yields null and ends the stream: the format has no lengths, so the
// unknown object's fields cannot be skipped and reading on would only produce garbage.
// An object nested deeper than DS_IOF_Archive::kMaxNesting does the same.
template <class Reader>
auto ReadTaggedObject(const ClassRegistry<Reader>& registry, DS_IOF_Archive& archive)
    -> decltype(std::declval<Reader&>().Read(archive, 0)) {
  int version = 0;
  const qxi_string& tag = archive.ReadBlockHead(version);
  if (archive->Ended()) return nullptr;
  Reader* reader = registry.Find(tag);
  if (!reader) {
    archive->End();
    return nullptr;
  }
  const DS_IOF_Archive::NestedRead nested(archive);
  if (!nested.Admitted()) return nullptr;
  return reader->Read(archive, version);
}

template <class Base>
std::unique_ptr<Base> ReadFamilyByClassName(DS_IOF_Archive& archive) {
  return ReadTaggedObject(FamilyRegistry<Base>(), archive);
}

// A blank object of the tag's class, or null; reads nothing.
template <class Base>
std::unique_ptr<Base> CreateFamilyByName(const qxi_string& tag) {
  auto* reader = FamilyRegistry<Base>().Find(tag);
  return reader ? reader->Create() : nullptr;
}

// The statics every family base offers, over its registry: a family base derives from
// IOF_Family<itself>.
template <class Base>
class IOF_Family {
 public:
  static ClassRegistry<IOF_Virtual_ReaderII<Base>>& ReaderRegistry() { return FamilyRegistry<Base>(); }
  // Null for a tag with no class of the family (the stream then ends).
  static std::unique_ptr<Base> ReadByClassName(DS_IOF_Archive& archive) {
    return ReadFamilyByClassName<Base>(archive);
  }
  static std::unique_ptr<Base> CreateByName(const qxi_string& tag) { return CreateFamilyByName<Base>(tag); }
};

// Common base of the items read through the item registry (tree and node-system nodes,
// effects, physics, motion laws, emit geometry).
class QXI_IOF_Item : public DS_IOF_Item, public IOF_Family<QXI_IOF_Item> {
 public:
  // Reads a tagged item and keeps it only when it is a T: an item of another class is
  // freed and null returned.
  template <class T = QXI_IOF_Item>
  static std::unique_ptr<T> ReadByClassName(DS_IOF_Archive& archive);
};

template <class T>
std::unique_ptr<T> QXI_IOF_Item::ReadByClassName(DS_IOF_Archive& archive) {
  std::unique_ptr<QXI_IOF_Item> item = ReadFamilyByClassName<QXI_IOF_Item>(archive);
  T* typed = dynamic_cast<T*>(item.get());
  if (!typed) return nullptr;
  item.release();
  return std::unique_ptr<T>(typed);
}

// The one static reader of each reader type.
template <class Reader>
Reader& StaticReader() {
  static Reader reader;
  return reader;
}

// Enters Reader's static reader under every tag (an alias is a second tag), once per
// reader type: a later call for the same reader type registers nothing.
template <class Reader, class Registry>
void RegisterReader(Registry& registry, std::initializer_list<const wchar_t*> tags) {
  static bool registered = false;
  if (registered) return;
  for (const wchar_t* tag : tags) registry.Set(tag, &StaticReader<Reader>());
  registered = true;
}

// Registers class T of the generic family under its tags.
template <class T>
void RegisterClass(std::initializer_list<const wchar_t*> tags) {
  RegisterReader<IOF_Virtual_ReaderT<T>>(IOF_Virtual_Reader::ReaderRegistry(), tags);
}

// Registers class T of the family whose base is Base under its tags.
template <class T, class Base>
void RegisterFamilyClass(std::initializer_list<const wchar_t*> tags) {
  RegisterReader<IOF_Virtual_ReaderT_II<T, Base>>(FamilyRegistry<Base>(), tags);
}
