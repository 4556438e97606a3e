// The program's entry point; everything it does is in RMain.
#include "app/RMain.h"

int main(int argc, char** argv) { return Main_Run(argc, argv); }
