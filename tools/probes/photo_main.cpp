/*
 * Entry point that prints a notice to stderr and exits with status 1.
 */
#include <cstdio>

int main()
{
    std::fputs("TarnelPhotoProbe: not built yet.\n", stderr);
    return 1;
}
