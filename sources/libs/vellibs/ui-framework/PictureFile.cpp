// Picture files: format detection and the size a reader may take.
#include "ui-framework/Picture.h"

#include "gp/IStorage.h"
#include "gp/Stream.h"

#include <new>

namespace Vel::UIA
{

// Limits the size a decoder may claim and finds a stream's format by trial: `readDetect` runs the
// PNG, JPEG and TGA readers in turn, each from the position the stream had on entry when its
// storage can report one.
bool Picture::takeReadSize(std::int64_t iWidth, std::int64_t iHeight)
{
    // The sides are tested first, so the product is only formed from sides already within the
    // limit.
    if (iWidth < 0 || iHeight < 0 || iWidth > kMaxReadSide || iHeight > kMaxReadSide ||
        iWidth * iHeight > kMaxReadPixels)
        return false;
    try
    {
        return setSize(static_cast<int>(iWidth), static_cast<int>(iHeight), true);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool Picture::readDetect(Vel::GP::Stream& rStream, eOrientation eIgnored, bool bDeriveAlpha)
{
    Vel::GP::IStorage* pStorage = rStream.getStorage();
    const long iStart = pStorage ? pStorage->getPos() : -1;
    const auto rewind = [&]
    {
        if (pStorage && iStart >= 0)
            pStorage->seek64(iStart, Vel::GP::IStorage::eFromStart);
    };
    if (readPNG(rStream, eIgnored, bDeriveAlpha))
        return true;
    rewind();
    if (readJPG(rStream, eIgnored, bDeriveAlpha))
        return true;
    rewind();
    return readTGA(rStream, eIgnored, bDeriveAlpha);
}

} // namespace Vel::UIA
