// Names of the DFU states, status codes and request kinds.
#include "DFUProtocol.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace Vel::Q7R3Sim
{

namespace
{
// Translates between protocol numbers and the texts used in reports, and sorts a setup packet into
// a request kind. The name tables are indexed directly by enum value, so their order must follow
// the enumerations in the header; a value past the end of a table reads as "?". The reverse lookup
// scans the same kind table, so renaming a kind changes both directions at once. Nothing here
// keeps state between calls.
constexpr std::array<std::string_view, 11> kStateNames = {
    "appIDLE",        "appDETACH",        "dfuIDLE",     "dfuDNLOAD-SYNC",         "dfuDNBUSY",
    "dfuDNLOAD-IDLE", "dfuMANIFEST-SYNC", "dfuMANIFEST", "dfuMANIFEST-WAIT-RESET", "dfuUPLOAD-IDLE",
    "dfuERROR"};

constexpr std::array<std::string_view, 16> kStatusNames = {
    "OK",      "errTARGET", "errFILE",    "errWRITE",     "errERASE",    "errCHECK_ERASED",
    "errPROG", "errVERIFY", "errADDRESS", "errNOTDONE",   "errFIRMWARE", "errVENDOR",
    "errUSBR", "errPOR",    "errUNKNOWN", "errSTALLEDPKT"};

// Sized by eCount, so one name too many does not compile, while a kind added without a name gets
// an empty string at the end of the table.
constexpr std::array<std::string_view, static_cast<std::size_t>(eRequestKind::eCount)> kKindNames =
    {"GET_DESCRIPTOR", "SET_INTERFACE", "STANDARD",      "DFU_DETACH",   "DFU_DNLOAD",
     "DFU_UPLOAD",     "DFU_GETSTATUS", "DFU_CLRSTATUS", "DFU_GETSTATE", "DFU_ABORT",
     "RESETINTODFU",   "RESETFROMDFU",  "CLASS",         "USB_RESET"};

std::string upper(std::string_view str)
{
    std::string strResult(str);
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF, which a plain char may hold.
    std::transform(strResult.begin(), strResult.end(), strResult.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return strResult;
}
} // namespace

std::string_view stateName(eDFUState eState)
{
    const auto uIndex = static_cast<std::size_t>(eState);
    return uIndex < kStateNames.size() ? kStateNames[uIndex] : "?";
}

std::string_view statusName(eDFUStatus eStatus)
{
    const auto uIndex = static_cast<std::size_t>(eStatus);
    return uIndex < kStatusNames.size() ? kStatusNames[uIndex] : "?";
}

std::string_view requestKindName(eRequestKind eKind)
{
    const auto uIndex = static_cast<std::size_t>(eKind);
    return uIndex < kKindNames.size() ? kKindNames[uIndex] : "?";
}

bool requestKindFromName(std::string_view strName, eRequestKind& eKind)
{
    const std::string strWanted = upper(strName);
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
    {
        const std::string_view strKind = kKindNames[i];
        // The short form works only for names with the DFU_ prefix: "getstatus" becomes
        // "GETSTATUS" and matches "DFU_GETSTATUS" without its first four characters. eKind stays
        // untouched when nothing matches.
        const bool bBare = strKind.starts_with("DFU_") && strWanted == strKind.substr(4);
        if (strWanted == strKind || bBare)
        {
            eKind = static_cast<eRequestKind>(i);
            return true;
        }
    }
    return false;
}

eRequestKind classifyRequest(std::uint8_t bmRequestType, std::uint8_t bRequest,
                             std::uint16_t wIndex, std::uint16_t uDFUInterface)
{
    // Bits 6..5 hold the type and bits 4..0 the recipient, so 0x21 and 0xA1 both split into type 1
    // (class) and recipient 1 (interface). The direction bit is ignored.
    const unsigned uType = (bmRequestType >> 5) & 0x03;
    const unsigned uRecipient = bmRequestType & 0x1F;
    if (uType == 0)
    {
        if (bRequest == 0x06)
            return eRequestKind::eGetDescriptor;
        if (bRequest == 0x0B && uRecipient == 1)
            return eRequestKind::eSetInterface;
        return eRequestKind::eOtherStandard;
    }
    // Vendor-type requests end here too and count as eOtherClass, so the two controller-specific
    // requests are recognised only with the class type.
    if (uType != 1 || uRecipient != 1 || wIndex != uDFUInterface)
        return eRequestKind::eOtherClass;
    switch (bRequest)
    {
    case eDetach:
        return eRequestKind::eDetach;
    case eDNLoad:
        return eRequestKind::eDNLoad;
    case eUpload:
        return eRequestKind::eUpload;
    case eGetStatus:
        return eRequestKind::eGetStatus;
    case eClrStatus:
        return eRequestKind::eClrStatus;
    case eGetState:
        return eRequestKind::eGetState;
    case eAbort:
        return eRequestKind::eAbort;
    case eResetIntoDFU:
        return eRequestKind::eResetIntoDFU;
    case eResetFromDFU:
        return eRequestKind::eResetFromDFU;
    default:
        return eRequestKind::eOtherClass;
    }
}

} // namespace Vel::Q7R3Sim
