/*
 * Runs the picture probe under the host and exits with the host's result.
 */
#include "host/host.h"
#include "window_probes.h"

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"picture_probe", "A moving test picture for the window's tests; Esc ends it",
       &window_probes::PictureProbe},
      argc, argv);
}
