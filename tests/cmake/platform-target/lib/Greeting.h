// The portable side: a text made from the platform's name.
#pragma once

#include <string>

std::string greeting();
/// Used by the platform half, so each half needs the other.
std::string decorated(const char* pszName);
