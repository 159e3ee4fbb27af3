#include "objects/sprites/sprite_picture.h"

#include "objects/sprites/base_sprite_prop.h"
#include "player/document/doc_res_manager.h"

TextureSet LoadSpriteFrames(const DS_BaseSpriteProp& source) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!document) return TextureSet();
  switch (source.textureMode) {
    case 1:
      return TextureSet(document->LoadModuleTextures(source.image));
    case 2:
      // Unfiltered, so that a padded texture keeps the picture at its own size.
      return document->GetTextureSet(source.image, D3DX_FILTER_NONE);
    default:
      return TextureSet(document->GetImageTextures(source.image));
  }
}
