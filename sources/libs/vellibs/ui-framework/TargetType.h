// The kinds of host a program built on the framework can run as; nothing here reads them.
#pragma once

#include <string>

namespace vel::commons::target_type
{

inline const std::string undefined = "undefined";
inline const std::string standalone = "Standalone";
inline const std::string vst = "VST";
inline const std::string vst3 = "VST3";
inline const std::string au = "AU";
inline const std::string aax = "AAX";

} // namespace vel::commons::target_type
