/*
 * Passes a name, a description and the entry point Run to the host and returns its result.
 */
#include "cheerfire/cheerfire.h"
#include "host/host.h"

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"cheerfire",
       "A rising fire with messages stamped into it, in mode 13h. Esc, pressed or let go, fades "
       "it out and ends it.",
       &cheerfire::Run},
      argc, argv);
}
