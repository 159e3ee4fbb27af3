// Every path a project names goes through one check before anything opens it. Each refused
// form is built on a file that exists (the test's image, mesh, module or sound), so that a
// user that skipped the check would find it.

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/links/local_file.h"
#include "core/links/module_cache.h"
#include "core/text/file_names.h"
#include "player/audio/music_graph.h"
#include "player/document/doc_res_manager.h"
#include "player/resources/mesh_loading.h"
#include "player/resources/texture_loading.h"
#include "project_fixture.h"
#include "support/allocation_counter.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"
#include "support/scratch_folder.h"

namespace {

void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path.c_str(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// "C:\dir\name" as each refused form: the namespaces, UNC with either slash, an alternate
// stream, a device in a middle component.
std::vector<std::wstring> RefusedForms(const std::wstring& path) {
  const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
  const std::wstring name = FileNamePart(path);
  return {
      L"\\\\?\\" + path,
      L"\\\\.\\" + path,
      L"\\??\\" + path,
      L"//?/" + path,
      L"\\\\localhost\\c$\\" + path.substr(3),
      L"//localhost/c$/" + path.substr(3),
      L"\\??\\UNC\\localhost\\c$\\" + path.substr(3),
      L"\\\\?\\GLOBALROOT\\Device\\Null",
      L"\\??\\GLOBALROOT\\Device\\Null",
      path + L":stream",
      folder + L"NUL\\" + name,
      folder + L"com1\\" + name,
      folder + L"CONOUT$.x\\..\\" + name,
      path.substr(2),  // the current drive's root
  };
}

class ProjectPathTest : public DeviceFixture {
 protected:
  ScratchFolder folder_{L"paths"};
};

TEST_F(ProjectPathTest, EveryUserRefusesEveryForm) {
  const std::wstring image = folder_.path() + L"image.dds";
  WriteBytes(image, MakeDdsImage(1, 1, {0xFF102030}));
  const std::wstring sound = folder_.path() + L"tone.wav";
  WriteBytes(sound, WavTone(0.1f, 440));
  const std::wstring module = ProgramFolder() + L"assetpak.dll";
  // The plain paths work, so each refusal below is the check's.
  ASSERT_TRUE(IsLocalFile(image));
  ASSERT_NE(LoadResourceModule(module), nullptr);
  ComRef<IDirect3DTexture9> texture;
  ASSERT_EQ(LoadFileTexture(image.c_str(), texture, nullptr), S_OK);

  DS_DocResManager document;
  MusicGraph graph;
  graph.Init(nullptr);
  for (const auto& [file, forms] :
       {std::make_pair(image, RefusedForms(image)), std::make_pair(sound, RefusedForms(sound)),
        std::make_pair(module, RefusedForms(module))}) {
    for (const std::wstring& form : forms) {
      SCOPED_TRACE(testing::PrintToString(form));
      EXPECT_FALSE(IsSafeProjectPath(form));
      EXPECT_FALSE(IsLocalFile(form));
      std::vector<uint8_t> bytes;
      EXPECT_FALSE(ReadLocalFile(form, kMaxLinkedFileBytes, bytes));
      std::vector<ImageFrame> frames;
      EXPECT_TRUE(document.GetLinkBytes(DS_FileLink3(FileLinkKey{form, 0}), frames));
      EXPECT_TRUE(frames.empty());
      EXPECT_EQ(LoadResourceModule(form), nullptr);
      ComRef<IDirect3DTexture9> refused;
      EXPECT_EQ(LoadFileTexture(form.c_str(), refused, nullptr), E_ACCESSDENIED);
      MeshEntry mesh;
      EXPECT_EQ(LoadMeshFromFile(form.c_str(), mesh), E_ACCESSDENIED);
      const int attempts = graph.RenderAttempts();
      graph.Play(form);
      EXPECT_EQ(graph.RenderAttempts(), attempts);
      EXPECT_FALSE(graph.Rendered());
    }
  }
  // A safe name keeps only a plain name: never a stream, never a device.
  EXPECT_EQ(SafeFileName(image + L":stream"), L"");
  EXPECT_EQ(SafeFileName(folder_.path() + L"NUL"), L"");
  EXPECT_EQ(SafeFileName(L"\\\\localhost\\c$\\tone.wav"), L"tone.wav");
}

// Image links read regular files of at most 64 MB; anything else counts as missing.
TEST_F(ProjectPathTest, ImageLinksReadOnlyRegularFilesUpTo64Megabytes) {
  const std::wstring sparse = folder_.path() + L"huge.dds";
  {
    HANDLE file = CreateFileW(sparse.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    size.QuadPart = 100ll << 20;
    ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
  }
  const std::wstring justFits = folder_.path() + L"fits.dds";
  std::vector<uint8_t> fits = MakeDdsImage(2, 2, {1, 2, 3, 4});
  WriteBytes(justFits, fits);
  const std::wstring subfolder = folder_.path() + L"folder.dds";
  ASSERT_TRUE(CreateDirectoryW(subfolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);

  struct Case {
    std::wstring path;
    bool read;
  };
  const Case cases[] = {
      {justFits, true},
      {sparse, false},
      {subfolder, false},
      {L"NUL", false},
      {folder_.path() + L"nul.dds", false},
      {folder_.path() + L"missing.dds", false},
  };
  DS_DocResManager document;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    std::vector<ImageFrame> frames(1, MakeImageFrame("kept", 4));
    EXPECT_TRUE(document.GetLinkBytes(DS_FileLink3(FileLinkKey{c.path, 0}), frames));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].byteCount, c.read ? fits.size() : 4u);
    EXPECT_EQ(IsLocalFile(c.path), c.read || c.path == sparse);
  }
  // The file's bytes move into the frame: read once, never copied.
  const std::wstring large = folder_.path() + L"large.bin";
  WriteBytes(large, std::vector<uint8_t>(8u << 20, 0x11));
  {
    std::vector<ImageFrame> frames;
    AllocationCounter counter;
    document.GetLinkBytes(DS_FileLink3(FileLinkKey{large, 0}), frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].byteCount, 8u << 20);
    EXPECT_LT(counter.Bytes(), 9 << 20);
  }

  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadLocalFile(sparse, 100ull << 20, bytes));  // a limit the size meets reads it
  EXPECT_EQ(bytes.size(), 100ull << 20);
  EXPECT_FALSE(ReadLocalFile(justFits, fits.size() - 1, bytes));
  EXPECT_EQ(bytes.size(), 100ull << 20);  // a refused read leaves the bytes alone
  RemoveDirectoryW(subfolder.c_str());
}

}  // namespace
