// The device table and its lookups. Everything here is made by static initialisation, in
// the order written: the placeholder names, the filters, then the entries.
#include "usb-devices/USBDeviceDB.h"

#include <iterator>

namespace Vel::VHL2
{

namespace
{
// The vendor id of every filter below that names a vendor. The three-argument getDeviceFilter
// compares the id it is given with the one in a row's first filter, so that filter decides whether
// the row can be found by vendor and product.
constexpr std::uint16_t kVendorID = 0x2E4A;
} // namespace

// The five names have to stay above the filters. Dynamic initialisation inside one file follows
// the order of definition, so a filter placed before its name could be built from a name that is
// not initialised yet.
const USBDeviceFilter::InterfaceName USBDeviceDB::USBGUID = "usb-guid-magic";
const USBDeviceFilter::InterfaceName USBDeviceDB::HIDGUID = "hid-guid-magic";
// Shared by seventeen filters: the DFU filters of devices 04 to 19 and that of the Q7 R3. A change
// to this text reaches all of them at once, whereas the filters named USB from device 20 on carry
// literals of their own.
const USBDeviceFilter::InterfaceName USBDeviceDB::VelDFUGUID = "veldfu-guid-magic";
const USBDeviceFilter::InterfaceName USBDeviceDB::VeliAPGUID = "veliap-guid-magic";
// Used by the two display filters at the end of the list, devices 62 and 63.
const USBDeviceFilter::InterfaceName USBDeviceDB::VelBulkDisplayGUID = "velbd-guid-magic";

// Filters are filled by position: device type, vendor id, product id, interface name, class name.
// The two ids are both plain integers, so swapping them would still compile. Here both are 0,
// which means that the filter names neither a vendor nor a product.
const USBDeviceFilter USBDeviceDB::USBDevices = {eUSBDeviceTypeUSB, 0, 0, USBGUID, "IOUSBDevice"};
// The table row that holds this filter has product id 0, like the other three general rows. Both
// getDeviceFilter overloads refuse product 0, so neither can return this filter; it is reached by
// its member name or by walking the table.
const USBDeviceFilter USBDeviceDB::HIDDevices = {eUSBDeviceTypeHID, 0, 0, HIDGUID, "IOHIDDevice"};
// Names the vendor but leaves the product id at 0, so it stands for no single product.
const USBDeviceFilter USBDeviceDB::VelUSBDevices = {eUSBDeviceTypeUSB, kVendorID, 0, USBGUID,
                                                    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelHIDDevices = {eUSBDeviceTypeHID, kVendorID, 0, HIDGUID,
                                                    "IOHIDDevice"};

// The DFU side of the Q7 R3. It stands first in the product's table row, so its vendor id is the
// one the three-argument lookup checks, and it is also the filter handed back for product 0x4B60
// when the type asked for is eUSBDeviceTypeUSB.
const USBDeviceFilter USBDeviceDB::PelmarSorvelQ7R3DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                          0x4B60, VelDFUGUID, "IOUSBDevice"};
// Carries the same vendor and product id as the DFU filter above; type, interface name and class
// name tell the two apart. A lookup of 0x4B60 with eUSBDeviceTypeHID passes over the DFU filter
// and returns this one.
const USBDeviceFilter USBDeviceDB::PelmarSorvelQ7R3 = {eUSBDeviceTypeHID, kVendorID, 0x4B60,
                                                       HIDGUID, "IOHIDDevice"};

// The vendor's other products: placeholder rows of the same form.
const USBDeviceFilter USBDeviceDB::VelDevice04DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4040, VelDFUGUID, "IOUSBDevice"};
// From device 04 to device 19 the filters come in pairs, one for DFU and one for HID, with the
// same product id in both. The id also has to agree with uProductID in the device's table row,
// since the lookups compare the row's id and not the one stored in the filter.
const USBDeviceFilter USBDeviceDB::VelDevice04 = {eUSBDeviceTypeHID, kVendorID, 0x4040, HIDGUID,
                                                  "IOHIDDevice"};
// The product id of a numbered device is 0x4000 plus sixteen times the device number: device 05
// gives 0x4000 + 0x50 = 0x4050.
const USBDeviceFilter USBDeviceDB::VelDevice05DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4050, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice05 = {eUSBDeviceTypeHID, kVendorID, 0x4050, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice06DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4060, VelDFUGUID, "IOUSBDevice"};
// The HID filters of the single products all use HIDGUID and the class name IOHIDDevice, so the
// product id is the only field in which they differ from each other.
const USBDeviceFilter USBDeviceDB::VelDevice06 = {eUSBDeviceTypeHID, kVendorID, 0x4060, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice07DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4070, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice07 = {eUSBDeviceTypeHID, kVendorID, 0x4070, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice08DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4080, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice08 = {eUSBDeviceTypeHID, kVendorID, 0x4080, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice09DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4090, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice09 = {eUSBDeviceTypeHID, kVendorID, 0x4090, HIDGUID,
                                                  "IOHIDDevice"};
// The device number is decimal and the id hexadecimal: device 10 gives 10 * 16 = 160 = 0xA0 and so
// 0x40A0, not 0x4100, which belongs to device 16.
const USBDeviceFilter USBDeviceDB::VelDevice10DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x40A0, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice10 = {eUSBDeviceTypeHID, kVendorID, 0x40A0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice11DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x40B0, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice11 = {eUSBDeviceTypeHID, kVendorID, 0x40B0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice12DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x40C0, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice12 = {eUSBDeviceTypeHID, kVendorID, 0x40C0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice13DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x40D0, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice13 = {eUSBDeviceTypeHID, kVendorID, 0x40D0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice14DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x40E0, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice14 = {eUSBDeviceTypeHID, kVendorID, 0x40E0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice15DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x40F0, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice15 = {eUSBDeviceTypeHID, kVendorID, 0x40F0, HIDGUID,
                                                  "IOHIDDevice"};
// Sixteen times 16 is 0x100, so the count carries into the next hex digit: 0x40F0 for device 15 is
// followed by 0x4100 here.
const USBDeviceFilter USBDeviceDB::VelDevice16DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4100, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice16 = {eUSBDeviceTypeHID, kVendorID, 0x4100, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice17DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4110, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice17 = {eUSBDeviceTypeHID, kVendorID, 0x4110, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice18DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4120, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice18 = {eUSBDeviceTypeHID, kVendorID, 0x4120, HIDGUID,
                                                  "IOHIDDevice"};
// The last numbered DFU filter. For devices 20 to 32 the partner of the HID filter is named USB
// instead and has its own interface name, though its type is still eUSBDeviceTypeDeviceInterface.
const USBDeviceFilter USBDeviceDB::VelDevice19DFU = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                     0x4130, VelDFUGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice19 = {eUSBDeviceTypeHID, kVendorID, 0x4130, HIDGUID,
                                                  "IOHIDDevice"};
// The interface name is a literal here, and no other filter in the list has the same text, so a
// filter copied from this one needs a new literal as well as a new product id. The type is that of
// the DFU filters: a lookup with eUSBDeviceTypeDeviceInterface returns the DFU filter for device
// 19 and this one for device 20.
const USBDeviceFilter USBDeviceDB::VelDevice20USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4140, "{2E4A0001-5645-4C00-8000-000000010001}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice20 = {eUSBDeviceTypeHID, kVendorID, 0x4140, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice21USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4150, "{2E4A0002-5645-4C00-8000-000000020002}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice21 = {eUSBDeviceTypeHID, kVendorID, 0x4150, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice22USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4160, "{2E4A0003-5645-4C00-8000-000000030003}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice22 = {eUSBDeviceTypeHID, kVendorID, 0x4160, HIDGUID,
                                                  "IOHIDDevice"};
// The member name ends in USB, but the type is eUSBDeviceTypeDeviceInterface, not
// eUSBDeviceTypeUSB. A lookup of 0x4170 with the first type finds this filter by comparison; with
// the second it returns the same filter only because it stands first in its row.
const USBDeviceFilter USBDeviceDB::VelDevice23USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4170, "{2E4A0004-5645-4C00-8000-000000040004}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice23 = {eUSBDeviceTypeHID, kVendorID, 0x4170, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice24USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4180, "{2E4A0005-5645-4C00-8000-000000050005}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice24 = {eUSBDeviceTypeHID, kVendorID, 0x4180, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice25USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4190, "{2E4A0006-5645-4C00-8000-000000060006}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice25 = {eUSBDeviceTypeHID, kVendorID, 0x4190, HIDGUID,
                                                  "IOHIDDevice"};
// Device 26 gives 26 * 16 = 416 = 0x1A0, hence 0x41A0. The same offset on top of 0x1000 gives the
// second id in the table row, 0x11A0.
const USBDeviceFilter USBDeviceDB::VelDevice26USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x41A0, "{2E4A0007-5645-4C00-8000-000000070007}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice26 = {eUSBDeviceTypeHID, kVendorID, 0x41A0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice27USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x41B0, "{2E4A0008-5645-4C00-8000-000000080008}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice27 = {eUSBDeviceTypeHID, kVendorID, 0x41B0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice28USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x41C0, "{2E4A0009-5645-4C00-8000-000000090009}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice28 = {eUSBDeviceTypeHID, kVendorID, 0x41C0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice29USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x41D0, "{2E4A000A-5645-4C00-8000-0000000A000A}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice29 = {eUSBDeviceTypeHID, kVendorID, 0x41D0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice30USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x41E0, "{2E4A000B-5645-4C00-8000-0000000B000B}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice30 = {eUSBDeviceTypeHID, kVendorID, 0x41E0, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice31USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x41F0, "{2E4A000C-5645-4C00-8000-0000000C000C}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice31 = {eUSBDeviceTypeHID, kVendorID, 0x41F0, HIDGUID,
                                                  "IOHIDDevice"};
// Ends the thirteen pairs of devices 20 to 32. The devices after it have no device-interface
// filter until device 43.
const USBDeviceFilter USBDeviceDB::VelDevice32USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4200, "{2E4A000D-5645-4C00-8000-0000000D000D}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice32 = {eUSBDeviceTypeHID, kVendorID, 0x4200, HIDGUID,
                                                  "IOHIDDevice"};
// Devices 33 to 42 have a HID filter alone. A lookup of 0x4210 returns this one for
// eUSBDeviceTypeHID and, because it is the first in its row, for eUSBDeviceTypeUSB too;
// eUSBDeviceTypeDeviceInterface gives null.
const USBDeviceFilter USBDeviceDB::VelDevice33 = {eUSBDeviceTypeHID, kVendorID, 0x4210, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice34 = {eUSBDeviceTypeHID, kVendorID, 0x4220, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice35 = {eUSBDeviceTypeHID, kVendorID, 0x4230, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice36 = {eUSBDeviceTypeHID, kVendorID, 0x4240, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice37 = {eUSBDeviceTypeHID, kVendorID, 0x4250, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice38 = {eUSBDeviceTypeHID, kVendorID, 0x4260, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice39 = {eUSBDeviceTypeHID, kVendorID, 0x4270, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice40 = {eUSBDeviceTypeHID, kVendorID, 0x4280, HIDGUID,
                                                  "IOHIDDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice41 = {eUSBDeviceTypeHID, kVendorID, 0x4290, HIDGUID,
                                                  "IOHIDDevice"};
// The last HID filter in the list. The devices defined below have none, so a HID lookup of 0x42B0,
// for example, ends in null even though the table has a row for that product.
const USBDeviceFilter USBDeviceDB::VelDevice42 = {eUSBDeviceTypeHID, kVendorID, 0x42A0, HIDGUID,
                                                  "IOHIDDevice"};
// Devices 43 to 56 pair an audio-driver filter with a device-interface filter. The audio filter
// names a driver class instead of IOUSBDevice. It comes first in the table row, so it is what
// eUSBDeviceTypeUSB yields for 0x42B0.
const USBDeviceFilter USBDeviceDB::VelDevice43Audio = {eUSBDeviceTypeAudioDriver, kVendorID, 0x42B0,
                                                       "{2E4A000E-5645-4C00-8000-0000000E000E}",
                                                       "de_tolvik_driver_VelUSBAudioDevice"};
// The second filter of its row, reached by asking for eUSBDeviceTypeDeviceInterface. It has an
// interface name of its own, so the two filters of one product agree in nothing but the vendor and
// product ids.
const USBDeviceFilter USBDeviceDB::VelDevice43USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x42B0, "{2E4A000F-5645-4C00-8000-0000000F000F}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice44Audio = {eUSBDeviceTypeAudioDriver, kVendorID, 0x42C0,
                                                       "{2E4A0010-5645-4C00-8000-000000100010}",
                                                       "de_tolvik_driver_VelUSBAudioDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice44USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x42C0, "{2E4A0011-5645-4C00-8000-000000110011}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice45Audio = {eUSBDeviceTypeAudioDriver, kVendorID, 0x42D0,
                                                       "{2E4A0012-5645-4C00-8000-000000120012}",
                                                       "de_tolvik_driver_VelUSBAudioDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice45USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x42D0, "{2E4A0013-5645-4C00-8000-000000130013}",
    "IOUSBDevice"};
// Devices 43 to 49 share one driver class name. Their audio filters are told apart by product id
// and interface name, never by class.
const USBDeviceFilter USBDeviceDB::VelDevice46Audio = {eUSBDeviceTypeAudioDriver, kVendorID, 0x42E0,
                                                       "{2E4A0014-5645-4C00-8000-000000140014}",
                                                       "de_tolvik_driver_VelUSBAudioDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice46USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x42E0, "{2E4A0015-5645-4C00-8000-000000150015}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice47Audio = {eUSBDeviceTypeAudioDriver, kVendorID, 0x42F0,
                                                       "{2E4A0016-5645-4C00-8000-000000160016}",
                                                       "de_tolvik_driver_VelUSBAudioDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice47USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x42F0, "{2E4A0017-5645-4C00-8000-000000170017}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice48Audio = {eUSBDeviceTypeAudioDriver, kVendorID, 0x4300,
                                                       "{2E4A0018-5645-4C00-8000-000000180018}",
                                                       "de_tolvik_driver_VelUSBAudioDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice48USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4300, "{2E4A0019-5645-4C00-8000-000000190019}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice49Audio = {eUSBDeviceTypeAudioDriver, kVendorID, 0x4310,
                                                       "{2E4A001A-5645-4C00-8000-0000001A001A}",
                                                       "de_tolvik_driver_VelUSBAudioDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice49USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4310, "{2E4A001B-5645-4C00-8000-0000001B001B}",
    "IOUSBDevice"};
// From here to device 56 the driver class name belongs to a single product: it contains the device
// number and a suffix that changes from one device to the next, V5_x here and V6_x_x for device
// 51. The shared name of devices 43 to 49 does not apply to them.
const USBDeviceFilter USBDeviceDB::VelDevice50Audio = {
    eUSBDeviceTypeAudioDriver, kVendorID, 0x4320, "{2E4A001C-5645-4C00-8000-0000001C001C}",
    "de_tolvik_driver_VelDevice50USBAudioDeviceV5_x"};
const USBDeviceFilter USBDeviceDB::VelDevice50USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4320, "{2E4A001D-5645-4C00-8000-0000001D001D}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice51Audio = {
    eUSBDeviceTypeAudioDriver, kVendorID, 0x4330, "{2E4A001E-5645-4C00-8000-0000001E001E}",
    "de_tolvik_driver_VelDevice51USBAudioDeviceV6_x_x"};
const USBDeviceFilter USBDeviceDB::VelDevice51USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4330, "{2E4A001F-5645-4C00-8000-0000001F001F}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice52Audio = {
    eUSBDeviceTypeAudioDriver, kVendorID, 0x4340, "{2E4A0020-5645-4C00-8000-000000200020}",
    "de_tolvik_driver_VelDevice52USBAudioDeviceV7_x_x_x"};
const USBDeviceFilter USBDeviceDB::VelDevice52USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4340, "{2E4A0021-5645-4C00-8000-000000210021}",
    "IOUSBDevice"};
// The suffix does not follow the device number: V7_x_x_x for device 52 is followed by V1_x_x_x_x
// here and by V2 for device 54. It cannot be worked out from a neighbouring filter.
const USBDeviceFilter USBDeviceDB::VelDevice53Audio = {
    eUSBDeviceTypeAudioDriver, kVendorID, 0x4350, "{2E4A0022-5645-4C00-8000-000000220022}",
    "de_tolvik_driver_VelDevice53USBAudioDeviceV1_x_x_x_x"};
const USBDeviceFilter USBDeviceDB::VelDevice53USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4350, "{2E4A0023-5645-4C00-8000-000000230023}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice54Audio = {
    eUSBDeviceTypeAudioDriver, kVendorID, 0x4360, "{2E4A0024-5645-4C00-8000-000000240024}",
    "de_tolvik_driver_VelDevice54USBAudioDeviceV2"};
const USBDeviceFilter USBDeviceDB::VelDevice54USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4360, "{2E4A0025-5645-4C00-8000-000000250025}",
    "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice55Audio = {
    eUSBDeviceTypeAudioDriver, kVendorID, 0x4370, "{2E4A0026-5645-4C00-8000-000000260026}",
    "de_tolvik_driver_VelDevice55USBAudioDeviceV3_x"};
const USBDeviceFilter USBDeviceDB::VelDevice55USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4370, "{2E4A0027-5645-4C00-8000-000000270027}",
    "IOUSBDevice"};
// The last of the fourteen audio-driver filters. A lookup with eUSBDeviceTypeAudioDriver gives
// null for products outside devices 43 to 56, the Q7 R3 included.
const USBDeviceFilter USBDeviceDB::VelDevice56Audio = {
    eUSBDeviceTypeAudioDriver, kVendorID, 0x4380, "{2E4A0028-5645-4C00-8000-000000280028}",
    "de_tolvik_driver_VelDevice56USBAudioDeviceV4_x_x"};
const USBDeviceFilter USBDeviceDB::VelDevice56USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4380, "{2E4A0029-5645-4C00-8000-000000290029}",
    "IOUSBDevice"};
// Stands before VelDevice57Port in the row of device 57, so it answers for 0x4390 both as
// eUSBDeviceTypeDeviceInterface and as eUSBDeviceTypeUSB.
const USBDeviceFilter USBDeviceDB::VelDevice57USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x4390, "{2E4A002A-5645-4C00-8000-0000002A002A}",
    "IOUSBDevice"};
// The type eUSBDeviceTypeOtherInterface occurs only in the three filters named Port. For device 57
// it is what lets a lookup choose between this filter and the one above, which has the same
// product id and class name.
const USBDeviceFilter USBDeviceDB::VelDevice57Port = {
    eUSBDeviceTypeOtherInterface, kVendorID, 0x4390, "{2E4A002B-5645-4C00-8000-0000002B002B}",
    "IOUSBDevice"};
// The only filter of device 58, so its row answers for eUSBDeviceTypeDeviceInterface and
// eUSBDeviceTypeUSB and gives null for the other types.
const USBDeviceFilter USBDeviceDB::VelDevice58USB = {
    eUSBDeviceTypeDeviceInterface, kVendorID, 0x43A0, "{2E4A002C-5645-4C00-8000-0000002C002C}",
    "IOUSBDevice"};
// Device 59 has this filter alone. A lookup of 0x43B0 with eUSBDeviceTypeDeviceInterface therefore
// gives null although the product is in the table.
const USBDeviceFilter USBDeviceDB::VelDevice59Port = {
    eUSBDeviceTypeOtherInterface, kVendorID, 0x43B0, "{2E4A002D-5645-4C00-8000-0000002D002D}",
    "IOUSBDevice"};
// There is no filter numbered 60. In the table the Q7 R3 stands between devices 59 and 61, and its
// product id 0x4B60 lies outside the sequence, which would have given 0x43C0.
const USBDeviceFilter USBDeviceDB::VelDevice61Port = {
    eUSBDeviceTypeOtherInterface, kVendorID, 0x43D0, "{2E4A002E-5645-4C00-8000-0000002E002E}",
    "IOUSBDevice"};
// Both display filters take the shared interface name, so that name alone does not tell device 62
// from device 63; the product ids 0x43E0 and 0x43F0 do.
const USBDeviceFilter USBDeviceDB::VelDevice62Display = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                         0x43E0, VelBulkDisplayGUID, "IOUSBDevice"};
const USBDeviceFilter USBDeviceDB::VelDevice63Display = {eUSBDeviceTypeDeviceInterface, kVendorID,
                                                         0x43F0, VelBulkDisplayGUID, "IOUSBDevice"};

// Builds one table row. The two lists are taken over into the row's own containers, because the
// array behind an initializer list is gone once the row has been built. Filters are kept by
// address, so each must be an object that outlives the table, as the static members above do. The
// layout pointer is stored as it is and may be null; the text behind it is not duplicated.
USBDeviceDB::Entry::Entry(std::initializer_list<const char*> names,
                          std::initializer_list<const USBDeviceFilter*> filters,
                          std::uint16_t uProduct, std::uint16_t uSecond, const char* pszLayout,
                          const std::array<std::uint8_t, 16>& values)
    : collNames(names)
    , collFilters(filters)
    , uProductID(uProduct)
    , uSecondID(uSecond)
    , pszReportLayout(pszLayout)
    , deviceValues(values)
{
}

// Copies a row member by member. The filter pointers and the layout pointer are copied as
// pointers, so both rows refer to the same filters and the same text. A member added to Entry has
// to be added here too, or the rows in the finished table lose its value, since makeDevices fills
// the vector through this constructor.
USBDeviceDB::Entry::Entry(const Entry& other)
    : collNames(other.collNames)
    , collFilters(other.collFilters)
    , uProductID(other.uProductID)
    , uSecondID(other.uSecondID)
    , pszReportLayout(other.pszReportLayout)
    , deviceValues(other.deviceValues)
{
}

namespace
{

// Makes the complete table in one go: the rows are written as a local array, counted at compile
// time and then copied into the vector that is returned. It only takes the addresses of the
// filters and reads none of their fields.
std::vector<USBDeviceDB::Entry> makeDevices()
{
    using DB = USBDeviceDB;
    // A row lists names, filters, product id, second id, report layout and sixteen device values.
    // The order of the filters matters: the first one supplies the vendor id for the
    // three-argument lookup and is the answer for eUSBDeviceTypeUSB. The first four rows are
    // general and have product id 0. The layout is null in those four and in devices 41 to 59 and
    // 61 to 63, so whoever reads pszReportLayout must expect null. Values left out of the braces
    // are zero.
    const DB::Entry aEntries[] = {
        {{"USB Devices", "USB"}, {&DB::USBDevices}, 0, 0, nullptr, {}},
        {{"HID Devices", "HID"}, {&DB::HIDDevices}, 0, 0, nullptr, {}},
        {{"Vel USB Devices", "VelUSB"}, {&DB::VelUSBDevices}, 0, 0, nullptr, {}},
        {{"Vel HID Devices", "VelHID"}, {&DB::VelHIDDevices}, 0, 0, nullptr, {}},
        {{"Vel Device 04", "VD04"},
         {&DB::VelDevice04DFU, &DB::VelDevice04},
         0x4040,
         0x1040,
         "i1:8,o1:8",
         {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 05", "VD05", "D05"},
         {&DB::VelDevice05DFU, &DB::VelDevice05},
         0x4050,
         0x1050,
         "i2:16,o2:16",
         {5, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 06", "VD06"},
         {&DB::VelDevice06DFU, &DB::VelDevice06},
         0x4060,
         0x1060,
         "i3:24,o1:24",
         {6, 2, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 07", "VD07", "D07"},
         {&DB::VelDevice07DFU, &DB::VelDevice07},
         0x4070,
         0x1070,
         "i1:32,o2:8",
         {7, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 08", "VD08"},
         {&DB::VelDevice08DFU, &DB::VelDevice08},
         0x4080,
         0x1080,
         "i2:8,o1:16",
         {8, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 09", "VD09", "D09"},
         {&DB::VelDevice09DFU, &DB::VelDevice09},
         0x4090,
         0x1090,
         "i3:16,o2:24",
         {9, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 10", "VD10"},
         {&DB::USBDevices, &DB::VelDevice10DFU, &DB::VelDevice10},
         0x40A0,
         0x10A0,
         "i1:24,o1:8",
         {10, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 11", "VD11", "D11"},
         {&DB::VelDevice11DFU, &DB::VelDevice11},
         0x40B0,
         0x10B0,
         "i2:32,o2:16",
         {11, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 12", "VD12"},
         {&DB::VelDevice12DFU, &DB::VelDevice12},
         0x40C0,
         0x10C0,
         "i3:8,o1:24",
         {12, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 13", "VD13", "D13"},
         {&DB::VelDevice13DFU, &DB::VelDevice13},
         0x40D0,
         0x10D0,
         "i1:16,o2:8",
         {13, 1, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 14", "VD14"},
         {&DB::VelDevice14DFU, &DB::VelDevice14},
         0x40E0,
         0x10E0,
         "i2:24,o1:16",
         {14, 2, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 15", "VD15", "D15"},
         {&DB::VelDevice15DFU, &DB::VelDevice15},
         0x40F0,
         0x10F0,
         "i3:32,o2:24",
         {15, 3, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 16", "VD16"},
         {&DB::VelDevice16DFU, &DB::VelDevice16},
         0x4100,
         0x1100,
         "i1:8,o1:8",
         {16, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 17", "VD17", "D17"},
         {&DB::VelDevice17DFU, &DB::VelDevice17},
         0x4110,
         0x1110,
         "i2:16,o2:16",
         {17, 1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 18", "VD18"},
         {&DB::VelDevice18DFU, &DB::VelDevice18},
         0x4120,
         0x1120,
         "i3:24,o1:24",
         {18, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 19", "VD19", "D19"},
         {&DB::VelDevice19DFU, &DB::VelDevice19},
         0x4130,
         0x1130,
         "i1:32,o2:8",
         {19, 3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 20", "VD20"},
         {&DB::VelDevice20USB, &DB::VelDevice20},
         0x4140,
         0x1140,
         "i2:8,o1:16",
         {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 21", "VD21", "D21"},
         {&DB::VelDevice21USB, &DB::VelDevice21},
         0x4150,
         0x1150,
         "i3:16,o2:24",
         {21, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 22", "VD22"},
         {&DB::VelDevice22USB, &DB::VelDevice22},
         0x4160,
         0x1160,
         "i1:24,o1:8",
         {22, 2, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 23", "VD23", "D23"},
         {&DB::VelDevice23USB, &DB::VelDevice23},
         0x4170,
         0x1170,
         "i2:32,o2:16",
         {23, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 24", "VD24"},
         {&DB::VelDevice24USB, &DB::VelDevice24},
         0x4180,
         0x1180,
         "i3:8,o1:24",
         {24, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 25", "VD25", "D25"},
         {&DB::VelDevice25USB, &DB::VelDevice25},
         0x4190,
         0x1190,
         "i1:16,o2:8",
         {25, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 26", "VD26"},
         {&DB::VelDevice26USB, &DB::VelDevice26},
         0x41A0,
         0x11A0,
         "i2:24,o1:16",
         {26, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 27", "VD27", "D27"},
         {&DB::VelDevice27USB, &DB::VelDevice27},
         0x41B0,
         0x11B0,
         "i3:32,o2:24",
         {27, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 28", "VD28"},
         {&DB::VelDevice28USB, &DB::VelDevice28},
         0x41C0,
         0x11C0,
         "i1:8,o1:8",
         {28, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 29", "VD29", "D29"},
         {&DB::VelDevice29USB, &DB::VelDevice29},
         0x41D0,
         0x11D0,
         "i2:16,o2:16",
         {29, 1, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 30", "VD30"},
         {&DB::VelDevice30USB, &DB::VelDevice30},
         0x41E0,
         0x11E0,
         "i3:24,o1:24",
         {30, 2, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 31", "VD31", "D31"},
         {&DB::VelDevice31USB, &DB::VelDevice31},
         0x41F0,
         0x11F0,
         "i1:32,o2:8",
         {31, 3, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 32", "VD32"},
         {&DB::VelDevice32USB, &DB::VelDevice32},
         0x4200,
         0x1200,
         "i2:8,o1:16",
         {32, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 33", "VD33", "D33"},
         {&DB::VelDevice33},
         0x4210,
         0x1210,
         "i3:16,o2:24",
         {33, 1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 34", "VD34"},
         {&DB::VelDevice34},
         0x4220,
         0x1220,
         "i1:24,o1:8",
         {34, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 35", "VD35", "D35"},
         {&DB::VelDevice35},
         0x4230,
         0x1230,
         "i2:32,o2:16",
         {35, 3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 36", "VD36"},
         {&DB::VelDevice36},
         0x4240,
         0x1240,
         "i3:8,o1:24",
         {36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 37", "VD37", "D37"},
         {&DB::VelDevice37},
         0x4250,
         0x1250,
         "i1:16,o2:8",
         {37, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 38", "VD38"},
         {&DB::VelDevice38},
         0x4260,
         0x1260,
         "i2:24,o1:16",
         {38, 2, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 39", "VD39", "D39"},
         {&DB::VelDevice39},
         0x4270,
         0x1270,
         "i3:32,o2:24",
         {39, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 40", "VD40"},
         {&DB::VelDevice40},
         0x4280,
         0x1280,
         "i1:8,o1:8",
         {40, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 41", "VD41", "D41"},
         {&DB::VelDevice41},
         0x4290,
         0x1290,
         nullptr,
         {41, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 42", "VD42"},
         {&DB::VelDevice42},
         0x42A0,
         0x12A0,
         nullptr,
         {42, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 43", "VD43", "D43"},
         {&DB::VelDevice43Audio, &DB::VelDevice43USB},
         0x42B0,
         0x12B0,
         nullptr,
         {43, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 44", "VD44"},
         {&DB::VelDevice44Audio, &DB::VelDevice44USB},
         0x42C0,
         0x12C0,
         nullptr,
         {44, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 45", "VD45", "D45"},
         {&DB::VelDevice45Audio, &DB::VelDevice45USB},
         0x42D0,
         0x12D0,
         nullptr,
         {45, 1, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 46", "VD46"},
         {&DB::VelDevice46Audio, &DB::VelDevice46USB},
         0x42E0,
         0x12E0,
         nullptr,
         {46, 2, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 47", "VD47", "D47"},
         {&DB::VelDevice47Audio, &DB::VelDevice47USB},
         0x42F0,
         0x12F0,
         nullptr,
         {47, 3, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 48", "VD48"},
         {&DB::VelDevice48Audio, &DB::VelDevice48USB},
         0x4300,
         0x1300,
         nullptr,
         {48, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 49", "VD49", "D49"},
         {&DB::VelDevice49Audio, &DB::VelDevice49USB},
         0x4310,
         0x1310,
         nullptr,
         {49, 1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 50", "VD50"},
         {&DB::VelDevice50Audio, &DB::VelDevice50USB},
         0x4320,
         0x1320,
         nullptr,
         {50, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 51", "VD51", "D51"},
         {&DB::VelDevice51Audio, &DB::VelDevice51USB},
         0x4330,
         0x1330,
         nullptr,
         {51, 3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 52", "VD52"},
         {&DB::VelDevice52Audio, &DB::VelDevice52USB},
         0x4340,
         0x1340,
         nullptr,
         {52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 53", "VD53", "D53"},
         {&DB::VelDevice53Audio, &DB::VelDevice53USB},
         0x4350,
         0x1350,
         nullptr,
         {53, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 54", "VD54"},
         {&DB::VelDevice54Audio, &DB::VelDevice54USB},
         0x4360,
         0x1360,
         nullptr,
         {54, 2, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 55", "VD55", "D55"},
         {&DB::VelDevice55Audio, &DB::VelDevice55USB},
         0x4370,
         0x1370,
         nullptr,
         {55, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 56", "VD56"},
         {&DB::VelDevice56Audio, &DB::VelDevice56USB},
         0x4380,
         0x1380,
         nullptr,
         {56, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 57", "VD57", "D57"},
         {&DB::VelDevice57USB, &DB::VelDevice57Port},
         0x4390,
         0x1390,
         nullptr,
         {57, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 58", "VD58"},
         {&DB::VelDevice58USB},
         0x43A0,
         0x13A0,
         nullptr,
         {58, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 59", "VD59", "D59"},
         {&DB::VelDevice59Port},
         0x43B0,
         0x13B0,
         nullptr,
         {59, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Pelmar Sorvel Q7 R3", "PSQ7R3", "Q7R3"},
         {&DB::PelmarSorvelQ7R3DFU, &DB::PelmarSorvelQ7R3},
         0x4B60,
         0x1400,
         "i1:64,o1:64,f2:32",
         {60, 3, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 61", "VD61"},
         {&DB::VelDevice61Port},
         0x43D0,
         0x13D0,
         nullptr,
         {61, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 62", "VD62", "D62"},
         {&DB::VelDevice62Display},
         0x43E0,
         0x13E0,
         nullptr,
         {62, 1, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"Vel Device 63", "VD63"},
         {&DB::VelDevice63Display},
         0x43F0,
         0x13F0,
         nullptr,
         {63, 2, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Four general rows and sixty products, devices 04 to 63 with the Q7 R3 in the place of 60.
    // Adding or removing a row stops the build until this number is changed too, which catches a
    // row lost by accident.
    static_assert(std::size(aEntries) == 64);
    // Every row is copied once, as the array ends with this function. The copied pointers stay
    // valid after that, because they lead to static filters and string literals and not into the
    // array.
    return std::vector<USBDeviceDB::Entry>(std::begin(aEntries), std::end(aEntries));
}

// Picks the filter of one row for a requested type and returns null when the row has none. For the
// Q7 R3 row, eUSBDeviceTypeHID gives the second filter, eUSBDeviceTypeDeviceInterface the first,
// and eUSBDeviceTypeAudioDriver null. Both lookups share it, so a change here alters both.
const USBDeviceFilter* firstFilterOfType(const USBDeviceDB::Entry& entry, eUSBDeviceType type)
{
    // This type is answered by position, not by comparison. The Q7 R3 row, for instance, holds no
    // filter of type eUSBDeviceTypeUSB, so the loop below would find nothing for it. The empty
    // test comes first because front() on an empty container is undefined.
    if (type == eUSBDeviceTypeUSB)
        return entry.collFilters.empty() ? nullptr : entry.collFilters.front();
    // Goes in row order, so if a row held two filters of one type, the earlier would win.
    for (const USBDeviceFilter* pFilter : entry.collFilters)
    {
        // The pointer is followed without a test, so a row must not list a null filter.
        if (pFilter->eDeviceType == type)
            return pFilter;
    }
    // Null means that the row lacks this type, not that the product is unknown; the callers use
    // this to go on to later rows.
    return nullptr;
}

} // namespace

// The vector is allocated once and never deleted, so no static destructor takes the table away
// while other code may still use it during exit. The filters it points to are ordinary static
// members. The reference is bound during static initialisation, so the table and the lookups may
// be used only after that.
const std::vector<USBDeviceDB::Entry>& USBDeviceDB::devices =
    *new std::vector<USBDeviceDB::Entry>(makeDevices());

// Finds a filter by product id and type, whatever its vendor. The result points at one of the
// static filters above, so the caller must not delete it. Null comes back for product 0, for an id
// without a row, and for a row without the requested type: 0x4B60 with eUSBDeviceTypeHID gives
// PelmarSorvelQ7R3, while 0x4210 with eUSBDeviceTypeDeviceInterface gives null.
const USBDeviceFilter* USBDeviceDB::getDeviceFilter(unsigned short productId, eUSBDeviceType type)
{
    // The four general rows are stored under product id 0. Without this test, a caller passing 0
    // with eUSBDeviceTypeUSB would get the filter of the first row, USBDevices, as if it were a
    // product.
    if (productId == 0)
        return nullptr;
    // A plain walk in table order, so with several rows for one product the earlier row is asked
    // first. In the present table every product id other than 0 occurs once.
    for (const Entry& entry : devices)
    {
        // Compares only uProductID; the row's second id plays no part, so 0x1400 does not find the
        // Q7 R3.
        if (entry.uProductID != productId)
            continue;
        // Type 0 takes the first matching entry's first filter, found or not.
        const USBDeviceFilter* pFilter = firstFilterOfType(entry, type);
        // For the other types, a matching row without such a filter does not end the search, and a
        // later row with the same product id can still supply one. With eUSBDeviceTypeUSB the
        // first matching row is final, even if it has no filters and the result is null.
        if (pFilter || type == eUSBDeviceTypeUSB)
            return pFilter;
    }
    // Reached when no row has the product id, or when the rows that have it lack the requested
    // type. The caller cannot tell these two cases apart.
    return nullptr;
}

// The same search narrowed to one vendor. Vendor 0x2E4A, product 0x4B60 and eUSBDeviceTypeHID lead
// to the Q7 R3 row: its first filter, the DFU one, has the right vendor id, and the type then
// selects the second filter, PelmarSorvelQ7R3. With another vendor id the same product gives null.
const USBDeviceFilter* USBDeviceDB::getDeviceFilter(unsigned short vendorId,
                                                    unsigned short productId, eUSBDeviceType type)
{
    // Both ids must be given. Vendor 0 does not mean any vendor here; a caller that does not know
    // the vendor uses the overload without it.
    if (vendorId == 0 || productId == 0)
        return nullptr;
    // A row has to pass three tests in this order: the product id, at least one filter, and the
    // vendor id of the first filter. The test for an empty list must stay before front(), which
    // needs an element.
    for (const Entry& entry : devices)
    {
        // Only the first filter's vendor id counts.
        if (entry.uProductID != productId || entry.collFilters.empty() ||
            entry.collFilters.front()->uVendorID != vendorId)
            continue;
        // The vendor test has looked at the first filter only. The filter chosen here may be a
        // later one, and its own vendor id is not compared, so the filters of a row should agree
        // on the vendor.
        const USBDeviceFilter* pFilter = firstFilterOfType(entry, type);
        // A row that gets this far has at least one filter, so eUSBDeviceTypeUSB yields its first
        // filter. For the other types a null result sends the search on to the next row.
        if (pFilter || type == eUSBDeviceTypeUSB)
            return pFilter;
    }
    // An unknown product, a different vendor and a missing type all end here with the same null.
    return nullptr;
}

} // namespace Vel::VHL2
