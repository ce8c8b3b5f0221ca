// A library above the portable one: it links the portable library, never its half.
#include "layer/Shout.h"

#include "lib/Greeting.h"

std::string shout()
{
    return greeting() + "!";
}
