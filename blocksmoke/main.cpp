#include "blocksmoke/block_smoke.h"
#include "host/host.h"
#include "host/inspector/smoke_pass_input.h"
#include "platform/dos.h"

namespace {

// With too little conventional memory blocksmoke refuses to start and ends at once: its two
// requests, made on a DOS of the run's memory.
bool EndsWithoutAKey(const platform::MachineConfig& config) {
  platform::DosMemory dos(config.conventional_memory_kib);
  return !dos.Resize(dos.psp_segment(), blocksmoke::kProgramBlockParagraphs).granted ||
         !dos.Allocate(blocksmoke::kWorkBufferParagraphs).granted;
}

}  // namespace

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"blocksmoke",
       "Hand-drawn cell animation through a grey-red smoke filter. Hold Esc to end it: it looks "
       "for Esc once a step, a tenth of a second, and not in its first two seconds.",
       &blocksmoke::Run, &EndsWithoutAKey, &host::BlocksmokePassInput},
      argc, argv);
}
