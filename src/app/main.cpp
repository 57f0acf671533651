/*
 * Passes main's own argc by reference to RunListorama, whose answer becomes the exit status.
 */
#include "startup.h"

int main(int argc, char **argv)
{
    return RunListorama(argc, argv);
}
