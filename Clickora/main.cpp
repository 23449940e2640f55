#include <cstdio>

int main()
{
    std::puts("Clickora");
    return 0;
}
