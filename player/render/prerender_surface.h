#pragma once
#include <d3d9.h>

#include "player/render/com_ref.h"
#include "player/render/losable_obj.h"

class DS_ABRender;

// One render target an object draws into before it composes the result, released and made
// again around a device reset.
class QXI_PrerenderSurface : public QXI_LosableObj {
 public:
  void ReleaseDeviceObjects() override { texture_.Reset(); }
  // Makes the texture again at width x height.
  void RestoreDeviceObjects() override;

  // Draws into the surface, cleared to transparent black, with the renderer's view pushed
  // at the surface size. False, and nothing changed, while the surface has no texture.
  bool Begin(DS_ABRender& renderer);
  // Puts the target back, pops the view and gives the texture (a reference of the caller's
  // own); null when Begin did not begin.
  ComRef<IDirect3DTexture9> End(DS_ABRender& renderer);

  IDirect3DTexture9* Texture() const { return texture_.Get(); }

  UINT width = 0;
  UINT height = 0;

 private:
  ComRef<IDirect3DTexture9> texture_;
  ComRef<IDirect3DSurface9> savedTarget_;
  ComRef<IDirect3DSurface9> savedDepth_;
  bool begun_ = false;
};
