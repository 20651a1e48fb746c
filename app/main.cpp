#include "engine/runner.h"
#include "app/rooms.h"

// The logo room's picture: every generated asset pack holds it.
int main(int argc, char** argv) { return eng::run_main(argc, argv, &game::install, "UI/logo.png"); }
