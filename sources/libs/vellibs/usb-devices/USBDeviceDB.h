// The compiled-in table of the vendor's USB devices and the filters to find them with.
#pragma once

#include "usb-devices/USBDeviceFilter.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Vel::VHL2
{

/// Constant data made by static initialisation and never changed: named filters (one per
/// way a device can be found) and the device entries that list them. Returned pointers
/// refer to the statics and stay valid for the whole run; copy a filter to change it.
/// Read-only, so the lookups take no lock and run on any thread.
class USBDeviceDB
{
public:
    /// One device of the table.
    struct Entry
    {
        Entry(std::initializer_list<const char*> names,
              std::initializer_list<const USBDeviceFilter*> filters, std::uint16_t uProductID,
              std::uint16_t uSecondID, const char* pszReportLayout,
              const std::array<std::uint8_t, 16>& deviceValues);
        Entry(const Entry& other);

        /// The full product name, then short product codes.
        std::vector<const char*> collNames;
        /// The device's filters in a fixed order.
        std::vector<const USBDeviceFilter*> collFilters;
        /// The search key; 0 only for the generic entries, which no lookup finds.
        std::uint16_t uProductID;
        std::uint16_t uSecondID;
        /// The device's HID report layout in short form, or null.
        const char* pszReportLayout;
        std::array<std::uint8_t, 16> deviceValues;
    };

    /// The first filter of type `type` of the first entry with this product id (for type 0:
    /// the entry's first filter, whatever its type); null for product id 0 or no match.
    static const USBDeviceFilter* getDeviceFilter(unsigned short productId, eUSBDeviceType type);
    /// The same over the entries whose first filter has this vendor id; null for vendor or
    /// product id 0.
    static const USBDeviceFilter* getDeviceFilter(unsigned short vendorId, unsigned short productId,
                                                  eUSBDeviceType type);

    /// Exactly 64 entries: four generic ones, then one per product. Never destroyed: a
    /// detached flashing thread may still look a filter up while the process exits.
    static const std::vector<Entry>& devices;

    // Interface names for filters that need no platform GUID.
    static const USBDeviceFilter::InterfaceName USBGUID;
    static const USBDeviceFilter::InterfaceName HIDGUID;
    static const USBDeviceFilter::InterfaceName VelDFUGUID;
    static const USBDeviceFilter::InterfaceName VeliAPGUID;
    static const USBDeviceFilter::InterfaceName VelBulkDisplayGUID;

    // Generic filters.
    static const USBDeviceFilter USBDevices;
    static const USBDeviceFilter HIDDevices;
    static const USBDeviceFilter VelUSBDevices;
    static const USBDeviceFilter VelHIDDevices;

    // The updater's controller: in DFU through its device interface, in use as HID device.
    static const USBDeviceFilter PelmarSorvelQ7R3DFU;
    static const USBDeviceFilter PelmarSorvelQ7R3;

    // The vendor's other products.
    static const USBDeviceFilter VelDevice04DFU;
    static const USBDeviceFilter VelDevice04;
    static const USBDeviceFilter VelDevice05DFU;
    static const USBDeviceFilter VelDevice05;
    static const USBDeviceFilter VelDevice06DFU;
    static const USBDeviceFilter VelDevice06;
    static const USBDeviceFilter VelDevice07DFU;
    static const USBDeviceFilter VelDevice07;
    static const USBDeviceFilter VelDevice08DFU;
    static const USBDeviceFilter VelDevice08;
    static const USBDeviceFilter VelDevice09DFU;
    static const USBDeviceFilter VelDevice09;
    static const USBDeviceFilter VelDevice10DFU;
    static const USBDeviceFilter VelDevice10;
    static const USBDeviceFilter VelDevice11DFU;
    static const USBDeviceFilter VelDevice11;
    static const USBDeviceFilter VelDevice12DFU;
    static const USBDeviceFilter VelDevice12;
    static const USBDeviceFilter VelDevice13DFU;
    static const USBDeviceFilter VelDevice13;
    static const USBDeviceFilter VelDevice14DFU;
    static const USBDeviceFilter VelDevice14;
    static const USBDeviceFilter VelDevice15DFU;
    static const USBDeviceFilter VelDevice15;
    static const USBDeviceFilter VelDevice16DFU;
    static const USBDeviceFilter VelDevice16;
    static const USBDeviceFilter VelDevice17DFU;
    static const USBDeviceFilter VelDevice17;
    static const USBDeviceFilter VelDevice18DFU;
    static const USBDeviceFilter VelDevice18;
    static const USBDeviceFilter VelDevice19DFU;
    static const USBDeviceFilter VelDevice19;
    static const USBDeviceFilter VelDevice20USB;
    static const USBDeviceFilter VelDevice20;
    static const USBDeviceFilter VelDevice21USB;
    static const USBDeviceFilter VelDevice21;
    static const USBDeviceFilter VelDevice22USB;
    static const USBDeviceFilter VelDevice22;
    static const USBDeviceFilter VelDevice23USB;
    static const USBDeviceFilter VelDevice23;
    static const USBDeviceFilter VelDevice24USB;
    static const USBDeviceFilter VelDevice24;
    static const USBDeviceFilter VelDevice25USB;
    static const USBDeviceFilter VelDevice25;
    static const USBDeviceFilter VelDevice26USB;
    static const USBDeviceFilter VelDevice26;
    static const USBDeviceFilter VelDevice27USB;
    static const USBDeviceFilter VelDevice27;
    static const USBDeviceFilter VelDevice28USB;
    static const USBDeviceFilter VelDevice28;
    static const USBDeviceFilter VelDevice29USB;
    static const USBDeviceFilter VelDevice29;
    static const USBDeviceFilter VelDevice30USB;
    static const USBDeviceFilter VelDevice30;
    static const USBDeviceFilter VelDevice31USB;
    static const USBDeviceFilter VelDevice31;
    static const USBDeviceFilter VelDevice32USB;
    static const USBDeviceFilter VelDevice32;
    static const USBDeviceFilter VelDevice33;
    static const USBDeviceFilter VelDevice34;
    static const USBDeviceFilter VelDevice35;
    static const USBDeviceFilter VelDevice36;
    static const USBDeviceFilter VelDevice37;
    static const USBDeviceFilter VelDevice38;
    static const USBDeviceFilter VelDevice39;
    static const USBDeviceFilter VelDevice40;
    static const USBDeviceFilter VelDevice41;
    static const USBDeviceFilter VelDevice42;
    static const USBDeviceFilter VelDevice43Audio;
    static const USBDeviceFilter VelDevice43USB;
    static const USBDeviceFilter VelDevice44Audio;
    static const USBDeviceFilter VelDevice44USB;
    static const USBDeviceFilter VelDevice45Audio;
    static const USBDeviceFilter VelDevice45USB;
    static const USBDeviceFilter VelDevice46Audio;
    static const USBDeviceFilter VelDevice46USB;
    static const USBDeviceFilter VelDevice47Audio;
    static const USBDeviceFilter VelDevice47USB;
    static const USBDeviceFilter VelDevice48Audio;
    static const USBDeviceFilter VelDevice48USB;
    static const USBDeviceFilter VelDevice49Audio;
    static const USBDeviceFilter VelDevice49USB;
    static const USBDeviceFilter VelDevice50Audio;
    static const USBDeviceFilter VelDevice50USB;
    static const USBDeviceFilter VelDevice51Audio;
    static const USBDeviceFilter VelDevice51USB;
    static const USBDeviceFilter VelDevice52Audio;
    static const USBDeviceFilter VelDevice52USB;
    static const USBDeviceFilter VelDevice53Audio;
    static const USBDeviceFilter VelDevice53USB;
    static const USBDeviceFilter VelDevice54Audio;
    static const USBDeviceFilter VelDevice54USB;
    static const USBDeviceFilter VelDevice55Audio;
    static const USBDeviceFilter VelDevice55USB;
    static const USBDeviceFilter VelDevice56Audio;
    static const USBDeviceFilter VelDevice56USB;
    static const USBDeviceFilter VelDevice57USB;
    static const USBDeviceFilter VelDevice57Port;
    static const USBDeviceFilter VelDevice58USB;
    static const USBDeviceFilter VelDevice59Port;
    static const USBDeviceFilter VelDevice61Port;
    static const USBDeviceFilter VelDevice62Display;
    static const USBDeviceFilter VelDevice63Display;
};

} // namespace Vel::VHL2
