#pragma once
#include <memory>
#include <string>
#include <vector>

#include "../player/light_fixture.h"
#include "core/timing/timing.h"
#include "effects/base/fx_constructor.h"
#include "player/document/resource_key.h"
#include "support/gfx/recording_effect.h"

// A timeline that shows the value a test sets.
class FixedTimeline final : public QXI_Timing {
 public:
  explicit FixedTimeline(float v) : value(v) {}
  bool Save(DS_IOF_Archive&) override { return true; }
  float GetValue() const override { return value; }
  int GetState() const override { return kTimelineOn; }
  float value;
};

// The light tests' slide, with effect bytes stored in the document under a link's key: the
// project's copy, which the player compiles when the module holds no such effect.
class FxDrawingTest : public LightTest {
 protected:
  void StoreEffect(const DS_FileLink3& link, const std::vector<uint8_t>& bytes) {
    StoredResource record(L"effect.fxo");
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document->GetStoredResources(ResourceKey(link.Value())).push_back(record);
  }
  // Bytes that the recording factory takes for an effect.
  void StoreRecordedEffect(const DS_FileLink3& link) { StoreEffect(link, {'f', 'x'}); }

  // Makes `made` the slide's renderer, showing the picture the fixture's light showed.
  template <class Light>
  Light& Use(std::unique_ptr<Light> made) {
    Light& typed = *made;
    made->imageLink = light->imageLink;
    light = std::move(made);
    ShowPicture(light->imageLink);
    return typed;
  }

  static const EffectRecord& RecordOf(ID3DXEffect* effect) {
    return *static_cast<RecordingEffect*>(effect)->record();
  }
  static std::vector<float> Floats(const EffectRecord& record, const std::string& name) {
    const auto it = record.floats.find(name);
    return it == record.floats.end() ? std::vector<float>() : it->second;
  }
  static void ExpectFloats(const EffectRecord& r, const std::string& name, std::vector<float> expected) {
    const std::vector<float> got = Floats(r, name);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << name << " " << i;
  }
};
