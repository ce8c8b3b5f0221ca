// Builds the device, configuration and string descriptors of the simulated controller.
#include "Descriptors.h"

namespace Vel::Q7R3Sim
{

namespace
{
// Assembles USB descriptors byte by byte from the settings and the identity of the current mode,
// with 16-bit fields in little-endian order. The pieces have to agree with each other: the device
// descriptor names a string index only if that text is configured, and it announces zero
// configurations exactly when the configuration descriptor comes out empty. Chosen faults are
// worked into the bytes here, so callers receive malformed descriptors as ordinary vectors.
void put16(std::vector<std::uint8_t>& coll, std::uint16_t u)
{
    coll.push_back(static_cast<std::uint8_t>(u & 0xFF));
    coll.push_back(static_cast<std::uint8_t>(u >> 8));
}

// Endpoint count is 0 because the DFU interface works over the control endpoint alone; the last 0
// means the interface has no string.
void putInterface(std::vector<std::uint8_t>& coll, std::uint8_t uNumber, std::uint8_t uAlternate,
                  std::uint8_t uClass, std::uint8_t uSubClass, std::uint8_t uProtocol)
{
    coll.insert(coll.end(), {9, 0x04, uNumber, uAlternate, 0, uClass, uSubClass, uProtocol, 0});
}

// A fault set in the identity takes precedence, so one stay on the bus can show a different fault
// from the configured one.
eConfigFault configurationFault(const ControllerConfig& config, const tIdentity& identity)
{
    return identity.eConfigurationFault.value_or(config.eConfigurationFault);
}

const std::optional<std::string>& deviceString(const ControllerConfig& config, std::uint8_t uIndex)
{
    // The function returns a reference, so the "no such string" answer needs an object that
    // outlives the call.
    static const std::optional<std::string> s_strNone;
    switch (uIndex)
    {
    case 1:
        return config.strManufacturer;
    case 2:
        return config.strProduct;
    case 3:
        return config.strSerialNumber;
    default:
        return s_strNone;
    }
}
} // namespace

std::vector<std::uint8_t> deviceDescriptor(const ControllerConfig& config,
                                           const tIdentity& identity)
{
    // Vendor, product and release end up at offsets 8, 10 and 12, where SimulatedBus::plug reads
    // them; the parts below must add up to the announced 18 bytes.
    std::vector<std::uint8_t> coll = {18, 0x01};
    put16(coll, 0x0200);
    coll.insert(coll.end(), {0, 0, 0, config.uMaxPacketSize0});
    put16(coll, config.uVendorId);
    put16(coll, identity.bDFUMode ? config.uDFUProductId : config.uAppProductId);
    put16(coll, identity.uRelease);
    coll.push_back(config.strManufacturer ? 1 : 0);
    coll.push_back(config.strProduct ? 2 : 0);
    coll.push_back(config.strSerialNumber ? 3 : 0);
    coll.push_back(configurationFault(config, identity) == eConfigFault::eNoConfiguration ? 0 : 1);
    return coll;
}

// Has to match the numbering in configurationDescriptor, where eProtocol0Intf1 puts a
// vendor-specific interface at 0 and moves DFU to 1. classifyRequest compares wIndex with such a
// number.
std::uint16_t dfuInterfaceNumber(const ControllerConfig& config)
{
    return config.eConfigurationFault == eConfigFault::eProtocol0Intf1 ? 1 : 0;
}

std::vector<std::uint8_t> configurationDescriptor(const ControllerConfig& config,
                                                  const tIdentity& identity)
{
    const eConfigFault eFault = configurationFault(config, identity);
    if (eFault == eConfigFault::eNoConfiguration)
        return {};
    const std::uint8_t uProtocol = identity.bDFUMode ? 2 : 1;
    // Bytes 2 and 3 are wTotalLength, filled in at the end when the size is known; byte 4 is the
    // interface count. The final 50 means 100 mA, in units of 2 mA.
    std::vector<std::uint8_t> coll = {9, 0x02, 0, 0, 1, 1, 0, 0x80, 50};
    std::vector<std::uint8_t> collFunctional = {9, 0x21, config.uAttributes};
    put16(collFunctional, config.uDetachTimeOut);
    put16(collFunctional, config.uTransferSize);
    put16(collFunctional, 0x0110);

    switch (eFault)
    {
    case eConfigFault::eZeroLength:
        // A descriptor of length 0 before the interface: a parser that steps forward by bLength
        // alone would make no progress here.
        coll.insert(coll.end(), {0, 0x24});
        putInterface(coll, 0, 0, 0xFE, 0x01, uProtocol);
        break;
    case eConfigFault::eAltBetween:
        // Alternate setting 1 separates alternate 0 from the functional descriptor, which is
        // appended after the switch.
        putInterface(coll, 0, 0, 0xFE, 0x01, uProtocol);
        putInterface(coll, 0, 1, 0xFE, 0x01, uProtocol);
        break;
    case eConfigFault::eProtocol0Intf0:
        putInterface(coll, 0, 0, 0xFE, 0x01, 0);
        break;
    case eConfigFault::eProtocol0Intf1:
        coll[4] = 2;
        putInterface(coll, 0, 0, 0xFF, 0x00, 0);
        putInterface(coll, 1, 0, 0xFE, 0x01, 0);
        break;
    default:
        putInterface(coll, 0, 0, 0xFE, 0x01, uProtocol);
        break;
    }
    coll.insert(coll.end(), collFunctional.begin(), collFunctional.end());

    std::size_t uTotal = coll.size();
    // Both the data and wTotalLength shrink, so the functional descriptor still claims 9 bytes
    // while only 6 remain: 9 + 9 + 9 = 27 becomes 24.
    if (eFault == eConfigFault::ePastTotalLength)
        uTotal -= 3;
    coll.resize(uTotal);
    coll[2] = static_cast<std::uint8_t>(uTotal & 0xFF);
    coll[3] = static_cast<std::uint8_t>(uTotal >> 8);
    return coll;
}

std::optional<std::vector<std::uint8_t>>
stringDescriptor(const ControllerConfig& config, const tIdentity& identity, std::uint8_t uIndex)
{
    if (uIndex == 0)
        return std::vector<std::uint8_t>{4, 0x03, 0x09, 0x04};
    std::optional<std::string> strText = deviceString(config, uIndex);
    if (!strText)
        return std::nullopt;
    // The configured serial number only decides whether the string exists; its text comes from the
    // identity.
    if (uIndex == 3)
        strText = identity.strSerialNumber;

    if (config.eStringFaultKind != eStringFault::eNone &&
        uIndex == static_cast<std::uint8_t>(config.eStringFaultTarget))
    {
        switch (config.eStringFaultKind)
        {
        case eStringFault::eLength1:
            return std::vector<std::uint8_t>{1, 0x03};
        case eStringFault::eLength2:
            return std::vector<std::uint8_t>{2, 0x03};
        case eStringFault::eLength3:
            return std::vector<std::uint8_t>{3, 0x03, 'Q'};
        default:
            break;
        }
    }

    // The texts are ASCII; each character becomes one UTF-16LE code unit.
    std::vector<std::uint8_t> coll = {0, 0x03};
    for (char c : *strText)
    {
        coll.push_back(static_cast<std::uint8_t>(c));
        coll.push_back(0);
    }
    // bLength is a single byte. An even cap of 254 keeps whole code units (126 characters after
    // the 2-byte header) and leaves room for the extra byte of eOddLength, which gives 255 at
    // most.
    if (coll.size() > 254)
        coll.resize(254);
    if (config.eStringFaultKind == eStringFault::eOddLength &&
        uIndex == static_cast<std::uint8_t>(config.eStringFaultTarget))
        coll.push_back('!');
    coll[0] = static_cast<std::uint8_t>(coll.size());
    return coll;
}

} // namespace Vel::Q7R3Sim
