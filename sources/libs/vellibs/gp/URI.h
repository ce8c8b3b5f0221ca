// Percent-decoding of URI texts (file URLs of the clipboard's file lists).
#pragma once

#include <string>

namespace Vel::GP::util
{

/// '+' becomes a space and "%XY" the byte 0xXY; every other byte is kept. A '%' without two
/// hexadecimal digits after it makes the whole result empty (and is traced in the group
/// "decodeURI").
std::string decodeURI(const std::string& strText);

} // namespace Vel::GP::util
