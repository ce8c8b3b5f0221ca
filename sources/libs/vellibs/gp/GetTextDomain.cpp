// The library's own text domain, made on first use.
#include "gp/GetTextDomain.h"

namespace Vel::GP
{

GetTextDomain<const char*, std::string>& GetLibraryTextDomain()
{
    // Never destroyed: static destructors elsewhere may still ask for a text.
    static auto* const s_pDomain = []
    {
        auto* pDomain = new GetTextDomain<const char*, std::string>();
        if (static_cast<unsigned char>(GetTextLoader::s_Locale[0]) > 1)
            pDomain->getLoader().loadLocaleDomain("lib", GetTextLoader::s_Locale);
        return pDomain;
    }();
    return *s_pDomain;
}

} // namespace Vel::GP
