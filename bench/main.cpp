#include "bench/program.h"

int main(int argc, char** argv) { return orvo::runOrvoBench(argc, argv); }
