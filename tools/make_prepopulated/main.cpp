// fishmap-make-prepopulated <places.json> <members.json> <out.sqlite>
// Makes the shipped store from the seed data (see prepopulate.h).

#include <cstdio>

#include "tools/command_line.h"
#include "tools/make_prepopulated/prepopulate.h"

int main(int argc, char** argv) {
  if (auto done = fm::tools::checkArguments(
          argc, argv, 3,
          "usage: fishmap-make-prepopulated <places.json> <members.json> <out.sqlite>\n"
          "Makes the store the application ships with from a places reply and a members reply.\n"))
    return *done;
  auto made = tk::makePrepopulatedStore(argv[1], argv[2], argv[3]);
  if (!made.ok()) {
    std::fprintf(stderr, "%s\n", made.error().description().c_str());
    return 1;
  }
  std::printf("%s: %lld places, %lld members\n", argv[3], made->places, made->members);
  return 0;
}
