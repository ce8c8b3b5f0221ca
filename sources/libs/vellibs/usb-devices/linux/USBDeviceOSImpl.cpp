// The libusb half of a USB device handle: opening, descriptors, strings and requests.
#include "usb-devices/linux/USBDeviceOSImpl.h"

#include "usb-devices/linux/USBAccessNotice.h"
#include "usb-devices/linux/USBServiceTable.h"
#include "usb-devices/linux/USBStatus.h"

#include <boost/locale/encoding_utf.hpp>
#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Vel::VHL2
{

namespace
{

constexpr std::uint8_t kRequestGetDescriptor = 0x06;
constexpr std::uint8_t kRequestTypeStandardDeviceIn = 0x80;
constexpr std::uint16_t kLanguageEnglishUS = 0x0409;
constexpr std::size_t kDeviceDescriptorBufferSize = 256;
constexpr std::size_t kStringDescriptorBufferSize = 512;
constexpr std::size_t kDeviceDescriptorSize = 18;

// Runs one control transfer on the default pipe and translates libusb's result into the library's
// status codes. uBytesTransferred is written on success only, so after a failure it still holds
// whatever the caller put there. A short reply counts as success: asking for 256 bytes and getting
// 18 returns kStatusSuccess with uBytesTransferred = 18.
USBDevice::Status sendRequest(libusb_device_handle* pInterface, USBDevice::Request& request,
                              unsigned timeoutMs)
{
    // A null buffer is fine when wLength is 0, because such a request has no data stage.
    if (!request.pData && request.wLength != 0)
        return 0xE00002C2; // invalid argument: no buffer for the data stage
    const int iResult = libusb_control_transfer(
        pInterface, request.bmRequestType, request.bRequest, request.wValue, request.wIndex,
        static_cast<unsigned char*>(request.pData), request.wLength, timeoutMs);
    // libusb returns one int for both outcomes: negative is an error code, zero or more is the
    // byte count of the data stage.
    if (iResult < 0)
        return DETAIL::statusFromLibusbResult(iResult);
    request.uBytesTransferred = static_cast<std::uint32_t>(iResult);
    return USBDevice::kStatusSuccess;
}

// GET_DESCRIPTOR on the default pipe into collBuffer (its size is wLength), with the
// library's time-out: a device that stops answering must not block discovery or the re-attach
// scan. uBytesTransferred is the reply's length.
USBDevice::Status getDescriptor(libusb_device_handle* pInterface, std::uint16_t wValue,
                                std::uint16_t wIndex, std::vector<std::uint8_t>& collBuffer,
                                std::uint32_t& uBytesTransferred)
{
    USBDevice::Request request;
    request.bmRequestType = kRequestTypeStandardDeviceIn;
    request.bRequest = kRequestGetDescriptor;
    request.wValue = wValue;
    request.wIndex = wIndex;
    // wLength is a 16-bit field, so a buffer above 65535 bytes would be announced with a wrapped
    // size. The callers here pass 256 and 512.
    request.wLength = static_cast<std::uint16_t>(collBuffer.size());
    request.pData = collBuffer.data();
    const USBDevice::Status status = sendRequest(pInterface, request, USBDevice::kRequestTimeoutMs);
    uBytesTransferred = status == USBDevice::kStatusSuccess ? request.uBytesTransferred : 0;
    return status;
}

// Appends one descriptor's fixed part; bLength is what is written, not the device's value,
// so the rebuilt walk stays consistent when libusb skipped trailing bytes.
template <std::size_t N>
void appendBytes(std::vector<std::uint8_t>& collBytes, const std::uint8_t (&bytes)[N])
{
    collBytes.insert(collBytes.end(), bytes, bytes + N);
}

// Copies the descriptors libusb did not parse, such as class-specific ones, exactly as received. A
// null pointer or a zero length adds nothing.
void appendExtra(std::vector<std::uint8_t>& collBytes, const unsigned char* pExtra, int iLength)
{
    if (pExtra && iLength > 0)
        collBytes.insert(collBytes.end(), pExtra, pExtra + iLength);
}

std::uint8_t lowByte(std::uint16_t u)
{
    return static_cast<std::uint8_t>(u & 0xFF);
}
std::uint8_t highByte(std::uint16_t u)
{
    return static_cast<std::uint8_t>(u >> 8);
}

// The raw form of a configuration as libusb parsed it from its cached descriptors.
std::vector<std::uint8_t> rebuildConfiguration(const libusb_config_descriptor& config)
{
    std::vector<std::uint8_t> collBytes;
    // The two zeros hold the place of wTotalLength in bytes 2 and 3; the real size is known only
    // after everything has been appended.
    appendBytes(collBytes, {LIBUSB_DT_CONFIG_SIZE, LIBUSB_DT_CONFIG, 0, 0, config.bNumInterfaces,
                            config.bConfigurationValue, config.iConfiguration, config.bmAttributes,
                            config.MaxPower});
    // Extra bytes go straight after the descriptor they were attached to. Class-specific
    // descriptors get their meaning from that position, so moving them would attach them to
    // another interface or endpoint.
    appendExtra(collBytes, config.extra, config.extra_length);
    for (int i = 0; i < config.bNumInterfaces; ++i)
    {
        const libusb_interface& interface = config.interface[i];
        // Every alternate setting is written as an interface descriptor of its own, followed by
        // its endpoints, which gives the flat sequence a descriptor walker expects.
        for (int j = 0; j < interface.num_altsetting; ++j)
        {
            const libusb_interface_descriptor& alt = interface.altsetting[j];
            appendBytes(collBytes,
                        {LIBUSB_DT_INTERFACE_SIZE, LIBUSB_DT_INTERFACE, alt.bInterfaceNumber,
                         alt.bAlternateSetting, alt.bNumEndpoints, alt.bInterfaceClass,
                         alt.bInterfaceSubClass, alt.bInterfaceProtocol, alt.iInterface});
            appendExtra(collBytes, alt.extra, alt.extra_length);
            for (int k = 0; k < alt.bNumEndpoints; ++k)
            {
                const libusb_endpoint_descriptor& ep = alt.endpoint[k];
                // Endpoint descriptors come in a 7-byte form and a 9-byte audio form that adds
                // bRefresh and bSynchAddress. The device's bLength picks the form: 9 or more gives
                // the long one, while 7 or 8 gives the short one.
                if (ep.bLength >= LIBUSB_DT_ENDPOINT_AUDIO_SIZE)
                    appendBytes(collBytes, {LIBUSB_DT_ENDPOINT_AUDIO_SIZE, LIBUSB_DT_ENDPOINT,
                                            ep.bEndpointAddress, ep.bmAttributes,
                                            lowByte(ep.wMaxPacketSize), highByte(ep.wMaxPacketSize),
                                            ep.bInterval, ep.bRefresh, ep.bSynchAddress});
                else
                    appendBytes(collBytes,
                                {LIBUSB_DT_ENDPOINT_SIZE, LIBUSB_DT_ENDPOINT, ep.bEndpointAddress,
                                 ep.bmAttributes, lowByte(ep.wMaxPacketSize),
                                 highByte(ep.wMaxPacketSize), ep.bInterval});
                appendExtra(collBytes, ep.extra, ep.extra_length);
            }
        }
    }
    // wTotalLength has 16 bits, so the result is cut to 65535 bytes and the header always agrees
    // with the vector's size. With 300 bytes (0x012C), byte 2 becomes 0x2C and byte 3 becomes
    // 0x01. The 9-byte header is always present, so both indexes are valid.
    const auto uTotal = static_cast<std::uint16_t>(std::min<std::size_t>(collBytes.size(), 0xFFFF));
    collBytes.resize(uTotal);
    collBytes[2] = lowByte(uTotal);
    collBytes[3] = highByte(uTotal);
    return collBytes;
}

// Configuration uIndex as the kernel cached it at enumeration: sysfs "descriptors" holds the
// device descriptor followed by every configuration, each wTotalLength bytes long. Empty
// when the device has no sysfs entry or the cache does not reach that configuration.
std::vector<std::uint8_t> readCachedConfiguration(libusb_device* pDevice, std::uint8_t uIndex)
{
    std::uint8_t aPorts[8] = {};
    const int iPorts = libusb_get_port_numbers(pDevice, aPorts, sizeof aPorts);
    if (iPorts < 0)
        return {};
    // Builds the kernel's sysfs name from the bus number and the port path. Bus 3 with ports 1 and
    // 4 gives "3-1.4"; a root hub has no ports and gives "usb3".
    std::string strName = std::to_string(libusb_get_bus_number(pDevice));
    strName = iPorts == 0 ? "usb" + strName : strName + "-";
    for (int i = 0; i < iPorts; ++i)
        strName += (i == 0 ? "" : ".") + std::to_string(aPorts[i]);
    std::ifstream file("/sys/bus/usb/devices/" + strName + "/descriptors", std::ios::binary);
    // A file that cannot be opened yields an empty vector, which skips the loop below and returns
    // an empty result.
    const std::vector<std::uint8_t> collCache((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());

    // Byte 0 is the device descriptor's bLength, normally 18, so the first configuration starts
    // right behind it.
    std::size_t uOffset = collCache.empty() ? 0 : collCache[0];
    // Each pass needs a whole 9-byte configuration header, which keeps the reads at uOffset + 1 to
    // uOffset + 3 inside the cache.
    for (unsigned uConfig = 0; uOffset + LIBUSB_DT_CONFIG_SIZE <= collCache.size(); ++uConfig)
    {
        const std::size_t uTotal = collCache[uOffset + 2] | (collCache[uOffset + 3] << 8);
        // Gives up when the walk no longer stands on a configuration header. The lower bound on
        // uTotal also guarantees that uOffset advances on every pass, so the loop ends.
        if (uTotal < LIBUSB_DT_CONFIG_SIZE || collCache[uOffset + 1] != LIBUSB_DT_CONFIG)
            return {};
        if (uConfig == uIndex)
        {
            // The result always has the announced length. If wTotalLength says 300 but only 200
            // bytes are cached, those 200 are copied and the last 100 stay zero.
            std::vector<std::uint8_t> collBytes(uTotal, 0);
            const std::size_t uAvailable = std::min(uTotal, collCache.size() - uOffset);
            std::copy_n(collCache.begin() + static_cast<std::ptrdiff_t>(uOffset), uAvailable,
                        collBytes.begin());
            return collBytes;
        }
        // Skips to the next header: with an 18-byte device descriptor and a first configuration of
        // 100 bytes, configuration 1 starts at offset 118.
        uOffset += uTotal;
    }
    return {};
}

} // namespace

void USBDevice::createOSImpl()
{
    m_pImpl = new DETAIL::USBDeviceOSImpl();
}

DETAIL::USBDeviceOSImpl::~USBDeviceOSImpl()
{
    USBDeviceOSImpl::disconnect();
}

// Opens the new device and takes a service reference before the old connection is dropped, so a
// failed connect leaves the previous one working. Reconnecting to the same service is covered too,
// as its new reference is taken before the old one is released.
bool DETAIL::USBDeviceOSImpl::connect(unsigned uService)
{
    std::lock_guard<std::recursive_mutex> lock(getMutex());
    DeviceInterface* pInterface = getUSBDeviceInterfaceFor(uService);
    if (!pInterface)
        return false;
    // Released by another owner meanwhile: the service is gone, so is the device.
    if (!DETAIL::USBServiceTable::retain(uService))
    {
        // The handle is not yet stored in m_pDeviceInterface, so disconnect() would not close it;
        // it has to be closed here.
        releaseUSBDeviceInterface(pInterface);
        return false;
    }
    // Locks the mutex a second time on this thread, which works because it is recursive.
    disconnect();
    m_uService = uService;
    m_pDeviceInterface = pInterface;
    return true;
}

// Gives back the service reference taken by connect(), closes the handle and frees the descriptor
// buffer, so pointers from getConfigurationDescriptorPtr() end here. Cleared members make a
// repeated call harmless, and connect() and the destructor both rely on that.
void DETAIL::USBDeviceOSImpl::disconnect()
{
    std::lock_guard<std::recursive_mutex> lock(getMutex());
    if (m_uService != 0)
    {
        DETAIL::USBServiceTable::release(m_uService);
        m_uService = 0;
    }
    if (m_pDeviceInterface)
    {
        releaseUSBDeviceInterface(m_pDeviceInterface);
        m_pDeviceInterface = nullptr;
    }
    m_pDescriptorBuffer.reset();
}

bool DETAIL::USBDeviceOSImpl::getDeviceInfo(USBDeviceInfo& info) const
{
    std::lock_guard<std::recursive_mutex> lock(getMutex());
    return getDeviceInfo(m_pDeviceInterface, info, true);
}

// Returns false and leaves the output untouched, as does the overload below.
bool DETAIL::USBDeviceOSImpl::getDriverVersion(std::string&) const
{
    return false;
}

bool DETAIL::USBDeviceOSImpl::getDriverVersion(unsigned&) const
{
    return false;
}

// Resolves the service to a libusb device and opens it. The caller owns the returned handle and
// must close it with releaseUSBDeviceInterface(); null means that the service has no device or
// that opening failed.
DETAIL::USBDeviceOSImpl::DeviceInterface*
DETAIL::USBDeviceOSImpl::getUSBDeviceInterfaceFor(unsigned uService)
{
    libusb_device* pDevice = DETAIL::USBServiceTable::copyDevice(uService);
    if (!pDevice)
        return nullptr;
    libusb_device_handle* pHandle = nullptr;
    const int iResult = libusb_open(pDevice, &pHandle);
    // Must come before the unref below, since it still uses pDevice.
    if (iResult == LIBUSB_ERROR_ACCESS)
        noteAccessDenied(pDevice);
    libusb_unref_device(pDevice); // the open handle keeps its own reference
    if (iResult != LIBUSB_SUCCESS)
    {
        std::printf("Couldn't create a USB device interface (%08x)\n",
                    DETAIL::statusFromLibusbResult(iResult));
        return nullptr;
    }
    return pHandle;
}

void DETAIL::USBDeviceOSImpl::releaseUSBDeviceInterface(DeviceInterface* pInterface)
{
    if (pInterface)
        libusb_close(pInterface);
}

// Takes the ids from the descriptor libusb has cached, without traffic to the device, and sends
// requests only when strings are wanted. If the string part then returns false, the three ids in
// info have already been overwritten.
bool DETAIL::USBDeviceOSImpl::getDeviceInfo(DeviceInterface* pInterface, USBDeviceInfo& info,
                                            bool bWithStrings)
{
    if (!pInterface)
        return false;
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(libusb_get_device(pInterface), &descriptor) != LIBUSB_SUCCESS)
        return false;
    info.uVendorID = descriptor.idVendor;
    info.uProductID = descriptor.idProduct;
    info.uReleaseNumber = descriptor.bcdDevice;
    if (!bWithStrings)
        return true;

    std::vector<std::uint8_t> collBuffer(kDeviceDescriptorBufferSize, 0);
    std::uint32_t uReceived = 0;
    const USBDevice::Status status =
        getDescriptor(pInterface, LIBUSB_DT_DEVICE << 8, 0, collBuffer, uReceived);
    if (status != USBDevice::kStatusSuccess)
    {
        std::printf("getDeviceDescriptor() failed with status 0x%x (%s)\n", status,
                    USBDevice::statusAsString(status));
        return false;
    }
    // A reply shorter than a device descriptor is as unusable as one that says so.
    if (collBuffer[0] < kDeviceDescriptorSize || uReceived < kDeviceDescriptorSize)
        return false;

    std::string* const apTexts[] = {&info.strManufacturer, &info.strProduct, &info.strSerialNumber};
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Bytes 14, 15 and 16 of a device descriptor are the string indexes of manufacturer,
        // product and serial number, so the order of apTexts must match. Index 0 means that the
        // device has no such string.
        const std::uint8_t uIndex = collBuffer[14 + i];
        std::u16string strText;
        // A string that cannot be read is cleared and does not fail the call. The skip mode drops
        // malformed UTF-16, such as a lone surrogate, where the stop mode would throw.
        if (uIndex != 0 && getDescriptorString(pInterface, uIndex, strText))
            *apTexts[i] = boost::locale::conv::utf_to_utf<char>(strText, boost::locale::conv::skip);
        else
            apTexts[i]->clear();
    }
    return true;
}

// Reads one string descriptor as US English and decodes its little-endian UTF-16 units. The reply
// 06 03 41 00 42 00 has length 6 and type 3, and gives the two units of "AB". On failure strText
// keeps its old value.
bool DETAIL::USBDeviceOSImpl::getDescriptorString(DeviceInterface* pInterface, std::uint8_t uIndex,
                                                  std::u16string& strText)
{
    if (!pInterface)
        return false;
    std::vector<std::uint8_t> collBuffer(kStringDescriptorBufferSize, 0);
    std::uint32_t uReceived = 0;
    if (getDescriptor(pInterface, static_cast<std::uint16_t>((LIBUSB_DT_STRING << 8) | uIndex),
                      kLanguageEnglishUS, collBuffer, uReceived) != USBDevice::kStatusSuccess)
        return false;
    const std::size_t uLength = collBuffer[0];
    // The buffer starts zeroed, so an empty reply fails the type check. A length of exactly 2 is
    // valid and gives an empty string.
    if (collBuffer[1] != LIBUSB_DT_STRING || uLength < 2)
        return false;
    // Only what the device sent counts; an odd last byte is dropped.
    const std::size_t uValid = std::min<std::size_t>(uLength, uReceived);
    // Two header bytes come off before halving. If bLength is 10 but 7 bytes arrived, uValid is 7
    // and two units are decoded. bLength is at most 255, so the loop stays well within the
    // 512-byte buffer.
    const std::size_t uUnits = uValid < 2 ? 0 : (uValid - 2) / 2;
    strText.clear();
    for (std::size_t i = 0; i < uUnits; ++i)
        strText.push_back(
            static_cast<char16_t>(collBuffer[2 + 2 * i] | (collBuffer[3 + 2 * i] << 8)));
    return true;
}

// The lock is held for the whole transfer, so other calls that take it wait until the transfer
// ends or times out. libusb treats a timeoutMs of 0 as no limit.
USBDevice::Status DETAIL::USBDeviceOSImpl::deviceRequest(Request& request, unsigned timeoutMs)
{
    std::lock_guard<std::recursive_mutex> lock(getMutex());
    if (!m_pDeviceInterface)
        return USBDevice::kStatusNotConnected;
    return sendRequest(m_pDeviceInterface, request, timeoutMs);
}

// The returned pointer refers to m_pDescriptorBuffer, which this object owns. It stays valid until
// the next successful call or until disconnect(), so callers must not free it or keep it longer.
// On every error it is null.
USBDevice::Status
DETAIL::USBDeviceOSImpl::getConfigurationDescriptorPtr(std::uint8_t uIndex,
                                                       const USB::DescriptorHeader*& pDescriptor)
{
    std::lock_guard<std::recursive_mutex> lock(getMutex());
    pDescriptor = nullptr;
    if (!m_pDeviceInterface)
        return USBDevice::kStatusNotConnected;
    libusb_device* pDevice = libusb_get_device(m_pDeviceInterface);
    // The sysfs copy is preferred because it holds the raw bytes; the rebuilt form from libusb's
    // parsed structures is used only when that copy yields nothing.
    std::vector<std::uint8_t> collBytes = readCachedConfiguration(pDevice, uIndex);
    if (collBytes.empty())
    {
        libusb_config_descriptor* pConfig = nullptr;
        const int iResult = libusb_get_config_descriptor(pDevice, uIndex, &pConfig);
        if (iResult != LIBUSB_SUCCESS)
            return DETAIL::statusFromLibusbResult(iResult);
        collBytes = rebuildConfiguration(*pConfig);
        libusb_free_config_descriptor(pConfig);
    }

    // Two zero bytes past the end, so a walker that looks at the header of a descriptor
    // cut off at the end never reads outside the buffer.
    m_pDescriptorBuffer = std::make_unique<std::uint8_t[]>(collBytes.size() + 2);
    // Only the descriptor bytes are copied. make_unique zeroed the whole array, so for 300 bytes
    // of data, bytes 300 and 301 remain zero.
    std::memcpy(m_pDescriptorBuffer.get(), collBytes.data(), collBytes.size());
    pDescriptor = reinterpret_cast<const USB::DescriptorHeader*>(m_pDescriptorBuffer.get());
    return USBDevice::kStatusSuccess;
}

} // namespace Vel::VHL2
