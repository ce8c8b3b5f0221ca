// A library above the portable one, as the widget library sits above the framework.
#pragma once

#include <string>

std::string shout();
