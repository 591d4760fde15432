#include "cheerfire/cheerfire.h"
#include "host/host.h"

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"cheerfire", "A rising fire with messages stamped into it, in mode 13h", &cheerfire::Run},
      argc, argv);
}
