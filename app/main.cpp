#include "engine/runner.h"
#include "app/rooms.h"

int main(int argc, char** argv) { return eng::run_main(argc, argv, &game::install); }
