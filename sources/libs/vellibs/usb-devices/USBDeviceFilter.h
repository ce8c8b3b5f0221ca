// How a kind of USB device is found: device type, ids and the names discovery matches on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vel::VHL2
{

struct USBDeviceInfo;
struct USBDeviceOSHandle;

/// The kind of a filter and the way its devices are matched and read.
enum eUSBDeviceType : std::uint32_t
{
    eUSBDeviceTypeUSB = 0,             ///< plain USB devices ("IOUSBDevice")
    eUSBDeviceTypeAudioDriver = 1,     ///< devices bound to the vendor's USB-audio driver
    eUSBDeviceTypeHID = 2,             ///< HID devices ("IOHIDDevice")
    eUSBDeviceTypeDeviceInterface = 3, ///< reached through their own device interface (DFU)
    eUSBDeviceTypeOtherInterface = 4,  ///< matched like plain USB devices; no identity reader
};

/// Text of at most N characters kept inline: a length byte, the characters and a
/// terminating zero, so a copy is a plain copy of the bytes.
template <std::size_t N>
struct FixedText
{
    static_assert(N < 256, "the length is kept in one byte");

    constexpr FixedText() = default;
    /// From a literal that fits, checked at compile time.
    template <std::size_t M>
    constexpr FixedText(const char (&szText)[M])
        : uLength(static_cast<std::uint8_t>(M - 1))
    {
        static_assert(M - 1 <= N, "text longer than the capacity");
        for (std::size_t i = 0; i < M - 1; ++i)
            aText[i] = szText[i];
    }

    static constexpr std::size_t capacity() { return N; }
    constexpr std::size_t size() const { return uLength; }
    constexpr bool empty() const { return uLength == 0; }
    constexpr const char* c_str() const { return aText; }
    constexpr std::string_view view() const { return std::string_view(aText, uLength); }
    std::string str() const { return std::string(view()); }

    std::uint8_t uLength = 0;
    char aText[N + 1] = {};
};

/// One way to find a device: all devices of a type with these ids (0 = any).
struct USBDeviceFilter
{
    /// A device-interface GUID in braces or a placeholder name; copied, never interpreted.
    using InterfaceName = FixedText<38>;
    /// The registry class to match; an empty one makes discovery refuse the filter.
    using RegistryClassName = FixedText<54>;

    eUSBDeviceType eDeviceType = eUSBDeviceTypeUSB;
    std::uint16_t uVendorID = 0;
    std::uint16_t uProductID = 0;
    InterfaceName interfaceName;
    RegistryClassName registryClassName;

    /// Reads one found device's information the way this filter's device type needs (see
    /// `USBDeviceFactory::getDeviceInfoForOSHandleWithFilter`).
    bool getDeviceInfoForOSHandle(const USBDeviceOSHandle& handle, USBDeviceInfo& info,
                                  bool bWithStrings) const;
};

} // namespace Vel::VHL2
