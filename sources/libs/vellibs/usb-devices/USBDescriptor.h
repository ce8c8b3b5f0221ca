// The common header of USB descriptors and the walk over a configuration descriptor.
#pragma once

#include <cstdint>

namespace Vel::VHL2::USB
{

/// The two leading bytes of every USB descriptor.
struct DescriptorHeader
{
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
};
static_assert(sizeof(DescriptorHeader) == 2);

struct Descriptor
{
    /// The descriptor after pHeader, or null at the end of the walk or on a malformed
    /// length (which prints a message on standard output). uRemainingSize counts the bytes
    /// from pHeader to the end of the configuration descriptor and is reduced by the step.
    static const DescriptorHeader* getNext(const DescriptorHeader* pHeader,
                                           unsigned& uRemainingSize);
};

} // namespace Vel::VHL2::USB
