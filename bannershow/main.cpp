/*
 * Passes the show's name, description and entry function to the hosted runner, whose result
 * becomes the exit status.
 */
#include "bannershow/bannershow.h"
#include "host/host.h"

int main(int argc, char** argv) {
  return host::RunHostedProgram(
      {"bannershow",
       "A banner, typed titles, burns, a squeeze and greetings in mode 13h. It ends at its "
       "closing line with any key, or at once then with a key typed earlier.",
       &bannershow::Run},
      argc, argv);
}
