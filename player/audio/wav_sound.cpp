/*
 * Reads stored wave files from memory and plays them through DirectSound buffers. ReadWaveData
 * finds the fmt and data chunks of the RIFF WAVE form through a memory-backed multimedia I/O
 * handle, checks the format and copies the samples; CreateBuffer puts those into a buffer on the
 * shared device and records the sound's length. The constructor's Open makes the buffer once and
 * sets its levels, and each Update starts or stops it by the current timeline's state.
 */
#include "player/audio/wav_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/archive/archive.h"
#include "core/timing/timing.h"
#include "player/audio/sound_device.h"
#include "player/document/doc_res_manager.h"

namespace {

// The multimedia I/O handle of a memory file, closed when it goes.
class MemoryFile {
 public:
  // The handle reads the caller's bytes in place, so they must outlive the MemoryFile; a failed
  // open leaves the handle null.
  MemoryFile(const uint8_t* bytes, uint32_t size) {
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<HPSTR>(const_cast<uint8_t*>(bytes));
    info.cchBuffer = static_cast<LONG>(size);
    handle_ = mmioOpenW(nullptr, &info, MMIO_READ);
  }
  ~MemoryFile() {
    if (handle_) mmioClose(handle_, 0);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  HMMIO handle() const { return handle_; }

  // From the start: into the RIFF chunk of form "WAVE", then into its chunk `id`.
  bool FindWaveChunk(FOURCC id, MMCKINFO& chunk) {
    // Rewinding lets a second search start from the file's beginning after an earlier one
    // descended into a chunk.
    mmioSeek(handle_, 0, SEEK_SET);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(handle_, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return false;
    chunk = MMCKINFO{};
    chunk.ckid = id;
    return mmioDescend(handle_, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
  }

 private:
  HMMIO handle_ = nullptr;
};

}  // namespace

bool IsPlayableWaveFormat(const WAVEFORMATEX& format) {
  const uint32_t channels = format.nChannels, bits = format.wBitsPerSample;
  // Example: 2 channels of 16 bits give a 4-byte block, so 44,100 samples per second must claim
  // 176,400 bytes per second.
  const uint32_t blockAlign = channels * bits / 8;
  return format.nSamplesPerSec >= 100 && format.nSamplesPerSec <= 200000 &&
         (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && format.nBlockAlign == blockAlign &&
         format.nAvgBytesPerSec == format.nSamplesPerSec * blockAlign;
}

int32_t WaveLengthHundredths(uint64_t dataBytes, uint32_t averageBytesPerSecond) {
  if (averageBytesPerSecond == 0) return 0;
  // Rounds to the nearest hundredth: 88,200 bytes at 176,400 bytes per second give 50.
  const double hundredths = std::floor(static_cast<double>(dataBytes) * 100 / averageBytesPerSecond + 0.5);
  return hundredths < INT32_MAX ? static_cast<int32_t>(hundredths) : INT32_MAX;
}

bool ReadWaveData(const uint8_t* bytes, uint32_t size, WaveData& wave) {
  // The cap keeps the LONG buffer length handed to the memory file positive.
  if (!bytes || size == 0 || size > static_cast<uint32_t>(INT32_MAX)) return false;
  MemoryFile file(bytes, size);
  if (!file.handle()) return false;

  MMCKINFO chunk{};
  if (!file.FindWaveChunk(mmioFOURCC('f', 'm', 't', ' '), chunk)) return false;
  wave.format = WAVEFORMATEX{};
  // A short fmt chunk fills only its own bytes and the rest stays zero; a longer one is cut to the
  // structure.
  const LONG formatBytes = static_cast<LONG>(std::min<DWORD>(chunk.cksize, sizeof(WAVEFORMATEX)));
  if (mmioRead(file.handle(), reinterpret_cast<HPSTR>(&wave.format), formatBytes) != formatBytes)
    return false;
  // The bytes after the first 18 are not kept, so none may be claimed: DirectSound would
  // read them from beyond the structure.
  wave.format.cbSize = 0;
  if (!IsPlayableWaveFormat(wave.format)) return false;

  if (!file.FindWaveChunk(mmioFOURCC('d', 'a', 't', 'a'), chunk)) return false;
  // The claimed size is checked against the whole file before resizing, so a false size cannot
  // cause a huge allocation.
  if (static_cast<uint64_t>(chunk.dwDataOffset) + chunk.cksize > size) return false;
  wave.samples.resize(chunk.cksize);
  const LONG count = static_cast<LONG>(chunk.cksize);
  return count == 0 || mmioRead(file.handle(), reinterpret_cast<HPSTR>(wave.samples.data()), count) == count;
}

bool DS_WAV_Constructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_WAV_Constructor", kVersion);
  WriteFileLinkKey(archive, link.Value());
  // MakeCurrent with null only reads the current document; without one the link is written but not
  // stored.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) document->StoreFileLink(link);
  return DS_Sound_Ctrl::Save(archive);
}

void DS_WAV_Constructor::Load(DS_IOF_Archive& archive, int) {
  ReadFileLink(archive, link);
  // The base block's version is read from the archive; the version passed in is not used.
  DS_Sound_Ctrl::Load(archive, archive.ReadParentVersion());
}

PreviewImage& DS_WAV_Constructor::GetPreviewImage(PreviewImage& record, bool play) {
  if (play && buffer) {
    buffer->SetCurrentPosition(0);
    buffer->Play(0, 0, 0);
  }
  return DS_Sound_Ctrl::GetPreviewImage(record, play);
}

void DS_WAV_Constructor::Open() {
  if (!buffer) CreateBuffer();
  if (buffer) {
    buffer->SetVolume(BufferVolume(volume.Value()));
    buffer->SetPan(BufferPan(balance.Value()));
  }
  timing.flags |= 14;
}

void DS_WAV_Constructor::CreateBuffer() {
  IDirectSound8* device = SharedDirectSound();
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!device || !document) return;
  // The last record stored under the link's key is the one played.
  const std::vector<StoredResource>& stored = document->GetStoredResources(ResourceKey(link.Value()));
  if (stored.empty()) return;
  WaveData wave;
  if (!ReadWaveData(stored.back().Bytes(), stored.back().Size(), wave)) return;
  // The length is taken before the buffer exists, so it is set even when the buffer cannot be
  // made.
  TakeLength(WaveLengthHundredths(wave.samples.size(), wave.format.nAvgBytesPerSec));

  DSBUFFERDESC description{};
  description.dwSize = sizeof(description);
  description.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
  description.dwBufferBytes = static_cast<DWORD>(wave.samples.size());
  description.lpwfxFormat = &wave.format;
  ComRef<IDirectSoundBuffer> made;
  if (FAILED(device->CreateSoundBuffer(&description, made.Receive(), nullptr)) || !made) return;
  ComRef<IDirectSoundBuffer8> made8;
  if (FAILED(made->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(made8.Receive()))) ||
      !made8)
    return;
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  if (FAILED(made8->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER))) return;
  // With the entire buffer locked, the first region covers all of it; the copy is capped by both
  // sizes.
  std::memcpy(first, wave.samples.data(), std::min<size_t>(firstBytes, wave.samples.size()));
  made8->Unlock(first, firstBytes, second, secondBytes);
  buffer = made8;
}

void DS_WAV_Constructor::Stop() {
  if (buffer) buffer->Stop();
}

void DS_WAV_Constructor::Update(float) {
  if (!buffer) return;
  DWORD status = 0;
  if (FAILED(buffer->GetStatus(&status))) return;
  const int state = timing.Current()->GetState();
  if (status & DSBSTATUS_PLAYING) {
    if (state == kTimelineOff && (status & DSBSTATUS_LOOPING)) Stop();
  } else if (state == kTimelineOn) {
    buffer->SetCurrentPosition(0);
    // A continuous timing loops the buffer; any other plays it once, and Update restarts it only
    // after it stops while the timeline is still on.
    buffer->Play(0, 0, timing.Value() == kTimingContinuous ? DSBPLAY_LOOPING : 0);
  }
}
