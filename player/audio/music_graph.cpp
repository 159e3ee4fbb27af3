/*
 * Builds and drives one DirectShow filter graph. Init creates the graph and its interfaces, and
 * Play swaps the source filter for a new file and renders it. RenderSource reconnects the existing
 * filters to the new source's output pin, and RunFromStart seeks to zero and runs. The destructor
 * stops the graph and releases its interfaces before it ends the COM start that Init made.
 */
#include "player/audio/music_graph.h"

#include <vector>

#include "core/text/file_names.h"

MusicGraph::~MusicGraph() {
  if (control) control->Stop();
  // The interfaces are released before CoUninitialize, which runs only when Init's CoInitialize
  // succeeded.
  source_.Reset();
  audio.Reset();
  events.Reset();
  seeking.Reset();
  control.Reset();
  graph.Reset();
  if (comStarted_) CoUninitialize();
}

bool MusicGraph::Init(HWND window) {
  // S_FALSE, returned when COM was already started on this thread, also counts as success and is
  // balanced by the destructor's CoUninitialize.
  comStarted_ = SUCCEEDED(CoInitialize(nullptr));
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                              IID_IGraphBuilder, reinterpret_cast<void**>(graph.Receive()))))
    return false;
  if (FAILED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(control.Receive()))) ||
      FAILED(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(seeking.Receive()))) ||
      FAILED(graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(events.Receive()))) ||
      FAILED(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(audio.Receive()))))
    return false;
  return SUCCEEDED(events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kEventMessage, 0));
}

void MusicGraph::Play(const qxi_string& path) {
  rendered_ = false;
  if (!graph || !IsSafeProjectPath(path)) return;
  // A long playlist would otherwise keep every track's source filter and open file.
  if (source_) {
    if (control) control->Stop();
    graph->RemoveFilter(source_.Get());
    source_.Reset();
  }
  graph->AddSourceFilter(path.c_str(), path.c_str(), source_.Receive());
  rendered_ = RenderSource(source_.Get());
  // When the source filter does not render, the graph's own builder renders the whole file as a
  // fallback, and the graph is run.
  if (rendered_ || !control) return;
  control->Stop();
  rendered_ = SUCCEEDED(graph->RenderFile(path.c_str(), nullptr));
  LONGLONG duration = 0;
  if (seeking) seeking->GetDuration(&duration);
  control->Run();
}

bool MusicGraph::RenderSource(IBaseFilter* source) {
  ++renderAttempts_;
  if (!source || !graph) return false;
  ComRef<IPin> output;
  if (FAILED(source->FindPin(L"Output", output.Receive())) || !output) return false;
  if (control) control->Stop();
  ComRef<IEnumFilters> filters;
  if (FAILED(graph->EnumFilters(filters.Receive())) || !filters) return false;
  // Removing and adding each filter again drops every connection but keeps the renderers,
  // so the new source connects to what is there.
  std::vector<ComRef<IBaseFilter>> all;
  ComRef<IBaseFilter> filter;
  while (filters->Next(1, filter.Receive(), nullptr) == S_OK) all.push_back(std::move(filter));
  for (const ComRef<IBaseFilter>& each : all) {
    FILTER_INFO info{};
    each->QueryFilterInfo(&info);
    // QueryFilterInfo adds a reference to the graph, and it is released here at once.
    if (info.pGraph) info.pGraph->Release();
    graph->RemoveFilter(each.Get());
    graph->AddFilter(each.Get(), info.achName);
  }
  if (FAILED(graph->Render(output.Get()))) return false;
  RunFromStart();
  return true;
}

void MusicGraph::RunFromStart() {
  if (seeking) {
    LONGLONG start = 0;
    seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  }
  if (control) control->Run();
}

int MusicGraph::GetEvent() {
  // Returns -1 when the event interface was never obtained or no event is queued, because a zero
  // timeout makes GetEvent fail instead of waiting.
  if (!events) return -1;
  long code = 0;
  LONG_PTR first = 0, second = 0;
  if (FAILED(events->GetEvent(&code, &first, &second, 0))) return -1;
  events->FreeEventParams(code, first, second);
  return static_cast<int>(code);
}

bool MusicGraph::PutVolume(long value) {
  if (!audio) return false;
  audio->put_Volume(value);
  return true;
}
