// Walking the descriptors of a configuration descriptor.
#include "usb-devices/USBDescriptor.h"

#include <cstdio>

namespace Vel::VHL2::USB
{

const DescriptorHeader* Descriptor::getNext(const DescriptorHeader* pHeader,
                                            unsigned& uRemainingSize)
{
    if (!pHeader)
        return nullptr;
    // A zero length would keep a walk on the same descriptor for ever, and one above the remaining
    // size would step past the data.
    if (pHeader->bLength == 0 || pHeader->bLength > uRemainingSize)
    {
        std::printf("invalid descriptor size: pStart->bLength = %d, uRemainingSize = %d\n",
                    pHeader->bLength, uRemainingSize);
        return nullptr;
    }
    // With 32 bytes left and a 9-byte descriptor, 23 remain and the next header starts 9 bytes on.
    uRemainingSize -= pHeader->bLength;
    if (uRemainingSize == 0)
        return nullptr;

    const auto* pNext = reinterpret_cast<const DescriptorHeader*>(
        reinterpret_cast<const std::uint8_t*>(pHeader) + pHeader->bLength);
    if (pNext->bLength <= uRemainingSize)
        return pNext;
    std::printf("invalid descriptor size: pNext->bLength = %d, uRemainingSize = %d\n",
                pNext->bLength, uRemainingSize);
    // Leaves the caller no bytes to walk after a descriptor that overruns the rest.
    uRemainingSize = 0;
    return nullptr;
}

} // namespace Vel::VHL2::USB
