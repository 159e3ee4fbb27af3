#pragma once
#include <memory>

#include "core/archive/archive.h"

// Reads an effect a light embeds, stored as a whole tagged block whose tag is not compared,
// and makes it the light's: the effect read replaces `held` (the effects cannot be assigned).
// A stream that ends before the block's version leaves `held` as it was.
template <class Effect>
void ReadEmbeddedEffect(DS_IOF_Archive& archive, std::unique_ptr<Effect>& held) {
  qxi_string tag;
  int version = 0;
  archive->ReadWString(tag);
  archive->ReadInt(version);
  if (archive->Ended()) return;
  auto read = std::make_unique<Effect>();
  read->Load(archive, version);
  held = std::move(read);
}
