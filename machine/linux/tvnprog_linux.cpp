// build/tvnprog-linux: the system code on the PCI bus of the Linux machine it
// runs on (as root), with tvnmac and the log in the current directory.
#include "app/options.h"
#include "machine/host/host_program.h"

int main(int argc, char** argv) {
    StartHostProgram();
    return TvnMain(argc, argv);
}
