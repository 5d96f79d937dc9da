#include "app/host.h"

int main(int argc, char** argv) { return fm::host::main(argc, argv); }
