/*
 * Records buffer locks by patching the shared virtual tables of the device's vertex and index
 * buffer types. The constructor makes one small buffer of each kind only to reach their tables,
 * saves the original Lock entries in two global hooks and points those entries at LockHooks::Lock.
 * That function appends to the recorder in LockHooks::current and forwards to the saved entry. The
 * destructor puts the saved entries back. Only the recorder that installed the hooks can remove
 * them, and a second recorder made while one lives records nothing.
 */
#include "support/gfx/lock_recorder.h"

#include <windows.h>

#include <algorithm>
#include <map>

#include "player/render/com_ref.h"

namespace {

// IUnknown's three entries and IDirect3DResource9's eight come first in both buffer
// interfaces; Lock follows them.
constexpr size_t kLockEntry = 11;

using LockFunction = HRESULT(STDMETHODCALLTYPE*)(void* self, UINT offset, UINT size, void** data,
                                                 DWORD flags);

struct Hook {
  void** table = nullptr;
  LockFunction original = nullptr;
};

Hook g_vertexHook, g_indexHook;

void** TableOf(void* object) { return *static_cast<void***>(object); }

void SetEntry(void** table, void* function) {
  DWORD old = 0;
  // Virtual tables usually sit in read-only memory, so the entry is made writable for the one
  // store and its previous protection is then restored.
  VirtualProtect(&table[kLockEntry], sizeof(void*), PAGE_READWRITE, &old);
  table[kLockEntry] = function;
  VirtualProtect(&table[kLockEntry], sizeof(void*), old, &old);
}

}  // namespace

struct LockHooks {
  static LockRecorder* current;

  template <bool kVertices>
  static HRESULT STDMETHODCALLTYPE Lock(void* self, UINT offset, UINT size, void** data, DWORD flags) {
    if (current) current->locks_.push_back({self, kVertices, offset, size, flags});
    const Hook& hook = kVertices ? g_vertexHook : g_indexHook;
    return hook.original(self, offset, size, data, flags);
  }

  static void Install(Hook& hook, void* object, void* function) {
    hook.table = TableOf(object);
    hook.original = reinterpret_cast<LockFunction>(hook.table[kLockEntry]);
    SetEntry(hook.table, function);
  }
};

LockRecorder* LockHooks::current = nullptr;

LockRecorder::LockRecorder(IDirect3DDevice9* device) {
  locks_.reserve(1 << 14);  // recording a frame allocates nothing
  ComRef<IDirect3DVertexBuffer9> vertices;
  ComRef<IDirect3DIndexBuffer9> indices;
  if (!device || LockHooks::current) return;
  device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, vertices.Receive(), nullptr);
  device->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, indices.Receive(),
                            nullptr);
  if (!vertices || !indices) return;
  LockHooks::current = this;
  LockHooks::Install(g_vertexHook, vertices.Get(), reinterpret_cast<void*>(&LockHooks::Lock<true>));
  LockHooks::Install(g_indexHook, indices.Get(), reinterpret_cast<void*>(&LockHooks::Lock<false>));
}

LockRecorder::~LockRecorder() {
  if (LockHooks::current != this) return;
  for (Hook* hook : {&g_vertexHook, &g_indexHook})
    if (hook->table) SetEntry(hook->table, reinterpret_cast<void*>(hook->original));
  // Clearing both hooks lets a later recorder patch the tables again and save fresh originals.
  g_vertexHook = g_indexHook = Hook{};
  LockHooks::current = nullptr;
}

std::vector<LockRecorder::Lock> LockRecorder::LocksOf(const void* buffer) const {
  std::vector<Lock> found;
  for (const Lock& lock : locks_)
    if (lock.buffer == buffer) found.push_back(lock);
  return found;
}

bool LockRecorder::EachBufferAtMostOnce() const {
  std::map<const void*, int> counts;
  for (const Lock& lock : locks_)
    if (++counts[lock.buffer] > 1) return false;
  return true;
}

bool LockRecorder::NoneWaits() const {
  // True on an empty record. A single lock with flags 0 makes it false.
  return std::all_of(locks_.begin(), locks_.end(),
                     [](const Lock& lock) { return lock.flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE); });
}
