// Usage: vwl_resource_probe on|off <type>:<name>... with <type> one of pictures, stylesheets,
// fonts. Switches the skin-folder search on or off, then asks the library's resource manager
// for each resource with reports on. Prints, in order, "text <t>" for every diagnostic text,
// "found <name>: <content>" (the first line) or "missing <name>". Exit status 2 on bad usage.
#include "gp/Stream.h"
#include "vwl/Lib.h"
#include "vwl/ManagerContainer.h"
#include "vwl/StyleSheetErrorsLogSource.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace
{

using Vel::VWL::ManagerContainer;

bool parseType(std::string_view type, ManagerContainer::eResourceType& reType)
{
    for (unsigned u = 0; u < 3; ++u)
    {
        if (type == ManagerContainer::s_pResTypePath[u])
        {
            reType = static_cast<ManagerContainer::eResourceType>(u);
            return true;
        }
    }
    return false;
}

std::string firstLine(Vel::GP::Stream& rStream)
{
    const auto optBytes = Vel::GP::toStdVectorRaw<unsigned char>(rStream);
    if (!optBytes)
        return "<unreadable>";
    std::string strText(optBytes->begin(), optBytes->end());
    return strText.substr(0, strText.find('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::string_view(argv[1]) != "on" && std::string_view(argv[1]) != "off"))
    {
        std::fprintf(stderr, "usage: %s on|off <type>:<name>...\n", argv[0]);
        return 2;
    }
    Vel::VWL::Lib::init();
    Vel::VWL::Lib::setSearchSkinDirectory(std::string_view(argv[1]) == "on");
    int iStatus = 0;
    {
        const auto registration = Vel::VWL::StyleSheetErrorsLogSource::addSink(
            [](std::string strText) { std::printf("text %s\n", strText.c_str()); });
        for (int i = 2; i < argc; ++i)
        {
            const std::string_view request(argv[i]);
            const std::size_t uColon = request.find(':');
            ManagerContainer::eResourceType eType = ManagerContainer::ePicture;
            if (uColon == std::string_view::npos || !parseType(request.substr(0, uColon), eType))
            {
                std::fprintf(stderr, "bad request: %s\n", argv[i]);
                iStatus = 2;
                break;
            }
            const std::string strName(request.substr(uColon + 1));
            const auto spStream = ManagerContainer::get()->getResourceStream(strName, eType, true);
            if (spStream)
                std::printf("found %s: %s\n", strName.c_str(), firstLine(*spStream).c_str());
            else
                std::printf("missing %s\n", strName.c_str());
        }
    }
    Vel::VWL::Lib::deInit();
    return iStatus;
}
