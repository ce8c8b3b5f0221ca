// The application module and its start.
#include "ui-framework/AppModule.h"

#include "gp/Assertion.h"
#include "gp/Bundle.h"
#include "gp/BundleInfo.h"
#include "gp/Lib.h"
#include "gp/Registry.h"
#include "ui-framework/IApplication.h"

#include <vector>

namespace Vel::UIA
{

// Carries the program's module from construction to the end of its application. The first module
// constructed puts itself in g_current; create then sets the locale, runs init and stores the
// answer, which destroyApplication later passes to the application's deInit. attachApplication
// takes over the application, and destroyApplication, also run by the destructor, ends it.
AppModule* g_current = nullptr;

namespace
{
constexpr const char* kUnknownVersion = "?.??.???";
} // namespace

AppModule::AppModule()
{
    if (!g_current)
        g_current = this;
}

AppModule::~AppModule()
{
    destroyApplication();
}

bool AppModule::initRegistry() const
{
    return false;
}

std::string AppModule::getLocale(bool bFromRegistry) const
{
    return bFromRegistry ? getLocaleInRegistry() : std::string();
}

AppModule* AppModule::getCurrentModule()
{
    return g_current;
}

bool AppModule::create()
{
    const bool bFromRegistry = initRegistry();
    if (GP::getCurrentDSOHandle())
    {
        // The locale is set before init runs, so the program's own start code already works with
        // it.
        const std::string strLocale = getLocale(bFromRegistry);
        GP::Lib::initLocale(strLocale.c_str());
    }
    else
    {
        GP::Lib::initLocale(nullptr);
    }
    GP::Assertion::setSilent(false);
    m_bInitResult = init();
    return m_bInitResult;
}

bool AppModule::attachApplication(IApplication* pApplication)
{
    if (m_pApplication)
        return false;
    m_pApplication = pApplication;
    // The owner is set first so that the application can reach its module during its own init.
    pApplication->setModuleOwner(this);
    if (pApplication->init())
        return true;
    // The pointer is kept, so destroyApplication will call deInit once more; an application has to
    // cope with both calls.
    pApplication->deInit(false);
    return false;
}

void AppModule::destroyApplication()
{
    IApplication* pApplication = m_pApplication;
    if (!pApplication)
        return;
    pApplication->deInit(m_bInitResult);
    pApplication->setModuleOwner(nullptr);
    // Cleared before the deletion, so getApplication answers null while the application's
    // destructor runs, and a nested destroyApplication returns at once.
    m_pApplication = nullptr;
    delete pApplication;
}

bool AppModule::getVersionInfo(std::string& strOut)
{
    using vel::system::bundle_info;
    const char* pszVersion = nullptr;
    if (GP::getCurrentDSOHandle())
    {
        pszVersion = bundle_info::value(bundle_info::kShortVersionKey);
        if (!pszVersion)
            pszVersion = bundle_info::value(bundle_info::kVersionKey);
    }
    // The table holds only texts, so a value that is not one cannot occur.
    if (!pszVersion)
    {
        strOut += kUnknownVersion;
        return false;
    }
    strOut = pszVersion;
    // For example "1.2.3, beta" becomes "1.2.3".
    if (const std::string::size_type uComma = strOut.find(','); uComma != std::string::npos)
        strOut.erase(uComma);
    return true;
}

std::string AppModule::getLocaleInRegistry() const
{
    std::vector<std::string> collLanguages;
    if (GP::Registry::get("AppleLanguages", collLanguages) < 0 || collLanguages.empty())
        return {};
    return collLanguages.front();
}

} // namespace Vel::UIA
