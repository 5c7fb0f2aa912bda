#include "app/cli.hpp"

int main(int argc, char** argv) { return oxyra::runCli(argc, argv); }
