/*
 * Hands Run to the host with the program's name and description, and returns the host's result as
 * exit status.
 */
#include "blocksmoke/block_smoke.h"
#include "host/host.h"

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"blocksmoke",
       "Hand-drawn cell animation through a grey-red smoke filter. Hold Esc to end it: it looks "
       "for Esc once a step, a tenth of a second, and not in its first two seconds.",
       &blocksmoke::Run},
      argc, argv);
}
