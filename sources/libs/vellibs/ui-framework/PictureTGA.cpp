// The TGA reader: true-colour pictures of 16, 24 and 32 bits, raw or run-length coded.
#include "ui-framework/Picture.h"

#include "gp/IStorage.h"
#include "gp/Stream.h"

#include <cstring>
#include <vector>

namespace Vel::UIA
{

using Vel::GP::IStorage;

namespace
{

// Decodes a TGA picture into 32-bit pixels with alpha in the top byte. The header fields come
// through the stream and the pixel bytes through its storage, so both must share one position. The
// packed pixels are read into the tail of the picture's own buffer and widened in place, which
// avoids a second pixel buffer. Rows stored bottom first are swapped at the end.
constexpr std::uint8_t kTypeTrueColour = 2;
constexpr std::uint8_t kTypeRunLength = 10;
constexpr std::uint8_t kDescriptorTopFirst = 0x20;

/// Bytes from the position to the end; -1 when the storage cannot tell.
std::int64_t bytesLeft(IStorage& rStorage)
{
    // The position is taken first because measuring moves to the end; it must be restored before
    // the pixels are read.
    const std::int64_t iPos = rStorage.getPos64();
    if (iPos < 0)
        return -1;
    rStorage.seek64(0, IStorage::eFromEnd);
    const std::int64_t iEnd = rStorage.getPos64();
    rStorage.seek64(iPos, IStorage::eFromStart);
    return iEnd < iPos ? -1 : iEnd - iPos;
}

/// `uCount` pixels of `uBytes` bytes each into `pOut`, raw or from run-length packets; a
/// packet running past the last pixel stops there. False on a short read.
bool readPixelBytes(IStorage& rStorage, std::uint8_t* pOut, std::size_t uCount, std::size_t uBytes,
                    bool bRunLength)
{
    if (!bRunLength)
        return rStorage.read(pOut, uCount * uBytes) == uCount * uBytes;
    std::size_t uDone = 0;
    while (uDone < uCount)
    {
        std::uint8_t uHeader = 0;
        if (rStorage.read(&uHeader, 1) != 1)
            return false;
        // The low seven bits hold the length less one, 1 to 128 pixels. 0x85 repeats one pixel six
        // times, while 0x05 is followed by six separate pixels. Cutting the run to what is left
        // keeps the writes inside `pOut`.
        const std::size_t uRun = std::min<std::size_t>((uHeader & 0x7F) + 1u, uCount - uDone);
        std::uint8_t* pAt = pOut + uDone * uBytes;
        if (uHeader & 0x80)
        {
            if (rStorage.read(pAt, uBytes) != uBytes)
                return false;
            for (std::size_t i = 1; i < uRun; ++i)
                std::memcpy(pAt + i * uBytes, pAt, uBytes);
        }
        else if (rStorage.read(pAt, uRun * uBytes) != uRun * uBytes)
            return false;
        uDone += uRun;
    }
    return true;
}

} // namespace

// The orientation argument is ignored. A short read can still return false after part of the pixel
// buffer has been written.
bool Picture::readTGA(Vel::GP::Stream& rStream, eOrientation, bool bDeriveAlpha)
{
    IStorage* pStorage = rStream.getStorage();
    if (!pStorage)
        return false;
    const std::uint8_t uIdLength = rStream.readU8();
    const std::uint8_t uColourMapType = rStream.readU8();
    const std::uint8_t uImageType = rStream.readU8();
    // This field and the two origin fields below are unused, but must be read to keep the later
    // ones in place.
    rStream.readU16();
    const std::uint16_t uColourMapLength = rStream.readU16();
    const std::uint8_t uColourMapEntryBits = rStream.readU8();
    rStream.readU16();
    rStream.readU16();
    const int iWidth = rStream.readU16();
    const int iHeight = rStream.readU16();
    const std::uint8_t uDepth = rStream.readU8();
    const std::uint8_t uDescriptor = rStream.readU8();
    if (pStorage->getState() == IStorage::eFailed)
        return false;
    if (uImageType != kTypeTrueColour && uImageType != kTypeRunLength)
        return false;
    const bool bRunLength = uImageType == kTypeRunLength;

    std::int64_t iSkip = uIdLength;
    // Even a true-colour file may carry a colour map, which has to be stepped over. Entries take
    // whole bytes: 256 entries of 15 bits are 256 × 2 = 512 bytes.
    if (uColourMapType != 0)
        iSkip += std::int64_t{uColourMapLength} * ((uColourMapEntryBits + 7) / 8);
    if (iSkip > 0)
        pStorage->seek64(iSkip, IStorage::eFromCurrent);
    if (pStorage->getState() == IStorage::eFailed)
        return false;

    const std::size_t uPixels = std::size_t(iWidth) * std::size_t(iHeight);
    // Another depth gives 0, which skips the length check and is refused only after `takeReadSize`
    // and the alpha reset have run.
    const std::size_t uBytes = uDepth == 32 ? 4 : uDepth == 24 ? 3 : uDepth == 16 ? 2 : 0;
    if (uBytes != 0)
    {
        // Refuse a header whose pixels the data cannot hold before taking memory for them.
        const std::int64_t iLeft = bytesLeft(*pStorage);
        // The best case for run-length data is one header and one pixel for every 128 pixels. At 3
        // bytes, 300 pixels need at least 3 packets of 4 bytes, 12 in all, against 900 raw.
        const std::size_t uLeast =
            bRunLength ? (uPixels + 127) / 128 * (1 + uBytes) : uPixels * uBytes;
        if (iLeft >= 0 && std::uint64_t(iLeft) < uLeast)
            return false;
    }
    if (!takeReadSize(iWidth, iHeight))
        return false;
    if (bDeriveAlpha)
        setAlphaChannel(false);
    if (uBytes == 0)
        return false;

    const bool bSwap = rStream.getByteOrder() != Vel::GP::Endian::eLittleEndian;
    auto* pBytes = reinterpret_cast<std::uint8_t*>(m_pData);
    // The packed bytes end where the buffer ends. For 100 pixels of 3 bytes they start at byte 100
    // of 400, and writing pixel i ends at 4i + 4, no further than the next packed pixel at 103 +
    // 3i.
    std::uint8_t* pPacked = pBytes + uPixels * 4 - uPixels * uBytes;
    if (!readPixelBytes(*pStorage, pPacked, uPixels, uBytes, bRunLength))
        return false;
    bool bTransparent = false;
    // Front to back: pixel i never reaches the packed bytes of a later pixel.
    for (std::size_t i = 0; i < uPixels; ++i)
    {
        const std::uint8_t* p = pPacked + i * uBytes;
        std::uint32_t uPixel = 0;
        if (uBytes == 4)
        {
            std::memcpy(&uPixel, p, 4);
            if (bSwap)
                uPixel = __builtin_bswap32(uPixel);
            // True for an alpha below 255, the top byte being alpha.
            bTransparent |= uPixel <= 0xFEFFFFFF;
        }
        else if (uBytes == 3)
            uPixel = 0xFF000000 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        else
        {
            std::uint16_t v = 0;
            std::memcpy(&v, p, 2);
            if (bSwap)
                v = __builtin_bswap16(v);
            // Only the value 0 becomes a transparent pixel; the top bit is ignored, so 0x8000 is
            // opaque black. Each five-bit channel moves to the top of its byte, 31 becoming 248.
            if (v == 0)
                bTransparent = true;
            else
                uPixel = 0xFF000000 | std::uint32_t((v >> 10) & 31) << 19 |
                         std::uint32_t((v >> 5) & 31) << 11 | std::uint32_t(v & 31) << 3;
        }
        m_pData[i] = uPixel;
    }
    if (bDeriveAlpha && bTransparent)
        setAlphaChannel(true);

    // Swapping pairs from the outside in leaves the middle row of an odd height alone: with 5
    // rows, 0 and 4 then 1 and 3 change places.
    if (!(uDescriptor & kDescriptorTopFirst) && iHeight > 1)
    {
        std::vector<std::uint32_t> collRow(static_cast<std::size_t>(iWidth));
        const std::size_t uRowBytes = std::size_t(iWidth) * 4;
        for (int i = 0; i < iHeight / 2; ++i)
        {
            std::uint32_t* pTop = m_pData + rowStart(i);
            std::uint32_t* pBottom = m_pData + rowStart(iHeight - 1 - i);
            std::memcpy(collRow.data(), pTop, uRowBytes);
            std::memcpy(pTop, pBottom, uRowBytes);
            std::memcpy(pBottom, collRow.data(), uRowBytes);
        }
    }
    return true;
}

} // namespace Vel::UIA
