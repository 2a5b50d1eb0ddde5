#include <cstdio>

int main()
{
    std::fputs("TarnelUSBButtons: not built yet.\n", stderr);
    return 1;
}
