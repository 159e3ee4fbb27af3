#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/text/guid_text.h"
#include "doc_res_test_support.h"
#include "player/document/doc_res_manager.h"
#include "player/render/device.h"
#include "player/render/losable_obj.h"
#include "support/gfx/effect_drawing.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"

namespace {

constexpr uint32_t kStoredColour = 0xFF336699;
constexpr uint32_t kSurfaceColour = 0xFFCC4411;
const GUID kImage = {0xBEEF, 7, 8, {1, 1, 2, 3, 5, 8, 13, 21}};

// A losable object with one default-pool render target filled with a colour.
class FilledSurface final : public QXI_LosableObj {
 public:
  // Makes the target, registering with the current document first if still unregistered.
  void Create() {
    EnsureRegistered();
    Make();
  }
  void ReleaseDeviceObjects() override { texture.Reset(); }
  void RestoreDeviceObjects() override { Make(); }

  ComRef<IDirect3DTexture9> texture;

 private:
  void Make() {
    IDirect3DDevice9* device = CurrentDevice();
    texture.Reset();
    if (FAILED(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     texture.Receive(), nullptr)))
      return;
    ComRef<IDirect3DSurface9> surface;
    texture->GetSurfaceLevel(0, surface.Receive());
    device->ColorFill(surface.Get(), nullptr, kSurfaceColour);
  }
};

// A library effect that the document reads from the project's bytes (its module is missing).
ComRef<ID3DXEffect> StoredLibraryEffect(DS_DocResManager& document, const char* name) {
  const DS_HLSLEffectFile link(202, L"missing_fx.dll");
  StoredResource bytes(202, L"missing_fx.dll");
  const std::vector<uint8_t> effectBytes = LibraryEffectBytes(name);
  bytes.SetBytes(effectBytes.data(), static_cast<uint32_t>(effectBytes.size()));
  document.GetStoredResources(ResourceKey(link.Value())).push_back(bytes);
  return document.GetEffect(link);
}

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class DocResDeviceLossTest : public DeviceFixture {
 protected:
  void TearDown() override {
    onDeviceLost = nullptr;
    onDeviceReset = nullptr;
    onFrameRender = nullptr;
    DeviceFixture::TearDown();
  }
};

TEST_F(DocResDeviceLossTest, AResetKeepsEffectsCopiesAndLateLosablesAndTheSamePicture) {
  // Made while the project is read: no document is current yet.
  ASSERT_EQ(DS_DocResManager::MakeCurrent(nullptr), nullptr);
  FilledSurface late;
  EXPECT_EQ(late.Document(), nullptr);

  DS_DocResManager document;
  DS_DocResManager::MakeCurrent(&document);
  late.Create();
  EXPECT_EQ(late.Document(), &document);
  auto early = std::make_unique<FilledSurface>();
  EXPECT_EQ(early->Document(), &document);

  // The stored image behind the texture copy.
  ArchiveWriter w;
  w.Int(0).Int(0).Int(0).Int(1).Guid(kImage).WString(L"").Bool(false).NamedBuffer(
      L"", SolidDds(2, 2, kStoredColour));
  TestArchive in(w.bytes(), SourceMode::Memory);
  document.Load(in.archive(), 3);
  PingPongTarget* copy = document.GetTextureCopy(kImage);

  // A real effect and a recording one.
  const ComRef<ID3DXEffect> effect = StoredLibraryEffect(document, "ParticleEffect");
  ASSERT_TRUE(effect);
  RecordingEffects recording;
  ASSERT_TRUE(document.GetEffect(DS_HLSLEffectFile(7, L"recorded.dll")));

  onDeviceLost = [&] { document.OnLostDevice(); };
  onDeviceReset = [&] { document.OnResetDevice(); };
  // The copy through the effect on the left, the late losable's target on the right; the
  // picture is read before it is presented.
  Pixels picture;
  onFrameRender = [&](IDirect3DDevice9* device) {
    effect->SetTexture("Texture", copy->Current());
    DrawQuadWithTechnique(device, effect.Get(), "GaussianBlurH", 0xFFFFFFFF);
    effect->SetTexture("Texture", nullptr);
    ComRef<IDirect3DSurface9> back, source;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Receive());
    if (late.texture) late.texture->GetSurfaceLevel(0, source.Receive());
    const RECT right = {kWidth / 2, 0, kWidth, kHeight};
    if (source) device->StretchRect(source.Get(), nullptr, back.Get(), &right, D3DTEXF_NONE);
    picture = BackBuffer();
  };

  StepFrame(0.0);
  const Pixels first = picture;
  ASSERT_FALSE(first.values.empty());
  EXPECT_EQ(first.RgbAt(0, 0), kStoredColour & 0xFFFFFF);
  EXPECT_EQ(first.RgbAt(kWidth - 1, kHeight - 1), kSurfaceColour & 0xFFFFFF);

  ASSERT_TRUE(ForceLostAndReset());
  EXPECT_EQ(document.GetTextureCopy(kImage), copy);
  EXPECT_EQ(copy->Width(), 512u);
  const auto& calls = recording.made().front()->calls;
  EXPECT_TRUE(Contains(calls, "OnLostDevice"));
  EXPECT_TRUE(Contains(calls, "OnResetDevice"));

  StepFrame(0.1);
  EXPECT_EQ(picture.values, first.values);

  // A losable that goes first leaves the registry, so the next loss does not reach it.
  early.reset();
  EXPECT_TRUE(ForceLostAndReset());
}

TEST_F(DocResDeviceLossTest, AnEffectThatReadARenderTargetLetsTheResetThrough) {
  // The effect reads a render target as a parameter and begins while the target is bound,
  // as a slide's capture is read and bound, so that the states its Begin saves hold the
  // target too. Neither keeps it past the loss, and the effect keeps its technique.
  DS_DocResManager document;
  DS_DocResManager::MakeCurrent(&document);
  FilledSurface target;
  target.Create();
  const ComRef<ID3DXEffect> effect = StoredLibraryEffect(document, "ParticleEffect");
  ASSERT_TRUE(effect);
  const ComRef<IDirect3DTexture9> picture = SolidTexture(device(), 0xFFFFFFFF);

  onDeviceLost = [&] { document.OnLostDevice(); };
  onDeviceReset = [&] { document.OnResetDevice(); };
  Pixels shown;
  onFrameRender = [&](IDirect3DDevice9* device) {
    device->SetTexture(1, target.texture.Get());
    effect->SetTexture("Texture0", picture.Get());
    effect->SetTexture("Background", target.texture.Get());
    DrawQuadWithTechnique(device, effect.Get(), "BlendMultiplay", 0xFFFFFFFF);
    shown = BackBuffer();
  };
  StepFrame(0.0);
  const Pixels first = shown;
  ASSERT_FALSE(first.values.empty());
  EXPECT_EQ(first.RgbAt(kWidth / 2, kHeight / 2), kSurfaceColour & 0xFFFFFF);  // the target, times white

  ASSERT_TRUE(ForceLostAndReset());
  EXPECT_EQ(effect->GetCurrentTechnique(), effect->GetTechniqueByName("BlendMultiplay"));

  StepFrame(0.1);
  EXPECT_EQ(shown.values, first.values);
}

TEST_F(DocResDeviceLossTest, ALosableOutlivingItsDocumentIsLetGo) {
  auto document = std::make_unique<DS_DocResManager>();
  DS_DocResManager::MakeCurrent(document.get());
  FilledSurface surface;
  surface.Create();
  EXPECT_EQ(surface.Document(), document.get());
  document.reset();
  EXPECT_EQ(surface.Document(), nullptr);
}

}  // namespace
