/*
 * One factory, a function-local static that starts as CreateCompiledEffect; CreateEffectFromBytes
 * calls it with the current device, and ReplaceEffectFactory swaps it.
 */
#include "player/render/effect_factory.h"

#include <utility>

#include "player/render/device.h"
#include "player/resources/effect_check.h"

namespace {

HRESULT CreateCompiledEffect(IDirect3DDevice9* device, const void* bytes, UINT size, ID3DXEffect** effect) {
  // Bytes that IsReadableEffect rejects never reach D3DXCreateEffect.
  if (!IsReadableEffect(bytes, size)) return D3DXERR_INVALIDDATA;
  return D3DXCreateEffect(device, bytes, size, nullptr, nullptr, 0, nullptr, effect, nullptr);
}

EffectFactory& Factory() {
  static EffectFactory factory = CreateCompiledEffect;
  return factory;
}

}  // namespace

HRESULT CreateEffectFromBytes(const void* bytes, UINT size, ID3DXEffect** effect) {
  *effect = nullptr;
  return Factory()(CurrentDevice(), bytes, size, effect);
}

EffectFactory ReplaceEffectFactory(EffectFactory factory) {
  // Mapping an empty factory to the default keeps Factory() always callable.
  if (!factory) factory = CreateCompiledEffect;
  return std::exchange(Factory(), std::move(factory));
}
