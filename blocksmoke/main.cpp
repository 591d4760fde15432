#include "blocksmoke/block_smoke.h"
#include "host/host.h"

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"blocksmoke", "Hand-drawn cell animation through a grey-red smoke filter", &blocksmoke::Run},
      argc, argv);
}
