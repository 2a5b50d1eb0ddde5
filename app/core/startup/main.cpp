#include <cstdio>

int main()
{
    std::fputs("TarnelMac: the application window is not built yet.\n", stderr);
    return 1;
}
