#include "cheerfire/cheerfire.h"
#include "host/host.h"
#include "platform/heap.h"

namespace {

// A heap that cannot hold its two canvases ends cheerfire at once with run-time error 203.
bool EndsWithoutAKey(const platform::MachineConfig& config) {
  platform::RuntimeHeap heap(config.heap_bytes);
  return !heap.Allocate(cheerfire::kCanvasBytes) || !heap.Allocate(cheerfire::kCanvasBytes);
}

}  // namespace

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"cheerfire",
       "A rising fire with messages stamped into it, in mode 13h. Esc, pressed or let go, fades "
       "it out and ends it.",
       &cheerfire::Run, &EndsWithoutAKey},
      argc, argv);
}
