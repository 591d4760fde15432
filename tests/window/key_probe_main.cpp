/*
 * Hands the key probe to the host, whose result becomes the exit code.
 */
#include "host/host.h"
#include "window_probes.h"

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"key_probe", "Writes each BIOS keystroke it takes on standard error; Esc ends it",
       &window_probes::KeyProbe},
      argc, argv);
}
