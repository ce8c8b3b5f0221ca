// A program over a library that uses the portable side; the program picks the half.
#include "layer/Shout.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", shout().c_str());
    return 0;
}
