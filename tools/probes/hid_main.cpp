/*
 * Prints a not-built notice to standard error and exits with status 1.
 */
#include <cstdio>

int main()
{
    std::fputs("TarnelHIDProbe: not built yet.\n", stderr);
    return 1;
}
