/*
 * Makes silent MP3 streams and saves projects whose slides each carry a sound object.
 * SoundSlidesProjectBytes builds with no current scene context and its own document made current.
 * It puts the caller's context back once the bytes are saved.
 */
#include "demo/sound_slides.h"

#include <algorithm>
#include <memory>
#include <string>

#include "demo/demo_support.h"
#include "player/audio/mp3_sound.h"
#include "player/document/doc_res_manager.h"
#include "player/render/scene_context.h"
#include "player/slides/slide_show.h"

std::vector<uint8_t> SilentMp3(float seconds) {
  // MPEG-1, Layer III, no CRC; 32 kbit/s at 48 kHz; mono. A frame holds 1,152 samples in
  // 144 x 32,000 / 48,000 = 96 bytes: the header, 17 bytes of side information, then
  // nothing for the decoder to read.
  constexpr uint8_t kHeader[4] = {0xFF, 0xFB, 0x14, 0xC4};
  constexpr size_t kFrameBytes = 96;
  // Adding one frame rounds up, so the stream lasts at least `seconds`. For example, 2 s gives
  // 83.3, so 84 frames or 8,064 bytes. Zero or negative seconds gives an empty stream.
  const size_t frames = seconds > 0 ? static_cast<size_t>(seconds * 48000.0f / 1152.0f) + 1 : 0;
  std::vector<uint8_t> bytes(frames * kFrameBytes, 0);
  for (size_t frame = 0; frame < frames; ++frame)
    std::copy(kHeader, kHeader + 4, bytes.begin() + static_cast<std::ptrdiff_t>(frame * kFrameBytes));
  return bytes;
}

std::vector<uint8_t> SoundSlidesProjectBytes(int slides, const std::vector<uint8_t>& mp3, SoundList list) {
  SceneContext* const context = SceneContext::Current();
  SceneContext::MakeCurrent(nullptr);
  DS_DocResManager document;
  DS_DocResManager::MakeCurrent(&document);
  DS_SlideShow_Light show;
  for (int index = 0; index < slides; ++index) {
    DS_SafePtr<DS_SlideContainer> slide(new DS_SlideContainer());
    slide->name.Set(L"Sound " + std::to_wstring(index + 1));
    slide->fadeIn.Set(1.0f);
    slide->fadeOut.Set(1.0f);
    slide->hold.Set(4.0f);
    slide->renderer = DS_SafePtr<DS_2D_Light>(new DS_2D_Light());
    // Index 0 gives 0xFF000040, 1 gives 0xFF004000 and 2 gives 0xFF400000; index 3 repeats the
    // first.
    const uint32_t tint = 0xFF000000u | (0x40u << (8 * (index % 3)));
    // The key's id is the slide index and its name is numbered from 1, so each slide's picture is
    // stored apart.
    slide->renderer->imageLink =
        StoreImage(document, {L"sound-slide-" + std::to_wstring(index + 1) + L".dds", index},
                   ImageBytes(64, 16, [&](float dx, float) { return dx < 0 ? tint : tint | 0x808080u; }));
    DS_MP3_Constructor sound;
    sound.name = L"Sound";
    sound.id = DemoId(0x0001, index);
    sound.source.SetName(L"C:\\sounds\\slide-" + std::to_wstring(index + 1) + L".mp3");
    sound.source.SetBytes(mp3.data(), static_cast<uint32_t>(mp3.size()));
    // With kNone the slide is still built and saved, just without the sound.
    if (list != SoundList::kNone)
      (list == SoundList::kSecond ? slide->secondObjects : slide->objects)
          .emplace_back(sound.CreateRenderObject());
    show.slides.push_back(slide);
  }
  const std::vector<uint8_t> bytes = ProjectFileBytes(show, document);
  SceneContext::MakeCurrent(context);
  return bytes;
}
