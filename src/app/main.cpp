/*
 * Passes the command line unchanged to RunProgram, whose return value becomes the process exit
 * status.
 */
#include "app/Program.h"

int main(int argc, char** argv) {
    return Arena::App::RunProgram(argc, argv);
}
