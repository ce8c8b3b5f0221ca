// Fuzz target: arbitrary bytes as a PNG file, and through format detection.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uSize)
{
    return PictureFuzz::run(pData, uSize, &Vel::UIA::Picture::readPNG);
}
