/*
 * Prints the greeting, using the portable library directly without a layer.
 */
#include "lib/Greeting.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", greeting().c_str());
    return 0;
}
