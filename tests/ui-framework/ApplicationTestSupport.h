// A module and an application that record what the framework asks of them, and a scope
// that makes a module the current one.
#pragma once

#include "ui-framework/AppModule.h"
#include "ui-framework/Application.h"
#include "ui-framework/EventIds.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Vel::UIA::Test
{

using Log = std::vector<std::string>;

class RecordingApplication : public Application
{
public:
    explicit RecordingApplication(Log& log)
        : m_log(log)
    {
    }
    ~RecordingApplication() override { m_log.push_back("app destroyed"); }

    bool init() override
    {
        m_log.push_back("app init");
        return m_bInitAnswer && Application::init();
    }
    void deInit(bool bInitResult) override
    {
        m_log.push_back(bInitResult ? "app deInit 1" : "app deInit 0");
        Application::deInit(bInitResult);
    }
    void setModuleOwner(AppModule* pOwner) override
    {
        m_log.push_back(pOwner ? "app owner set" : "app owner cleared");
        Application::setModuleOwner(pOwner);
    }
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        m_collEvents.push_back(uId);
        if (uId == eEventAppCloseQuery && m_bVeto)
            static_cast<BoolEventData*>(pData)->bValue = false;
        if (m_handled.contains(uId))
            return true;
        return Application::onEvent(uId, pData);
    }

    bool m_bInitAnswer = true;
    bool m_bVeto = false;
    std::set<std::uint32_t> m_handled;
    std::vector<std::uint32_t> m_collEvents;

private:
    Log& m_log;
};

/// Leaves the current-module link as it found it when it goes.
class RecordingModule : public AppModule
{
public:
    explicit RecordingModule(Log& log)
        : m_log(log)
    {
    }
    /// A module made current by being the first must not stay current once gone: the
    /// tests of the executable share the link.
    ~RecordingModule() override
    {
        if (g_current == this)
            g_current = nullptr;
    }

    bool init() override
    {
        m_log.push_back("module init");
        return m_bInitAnswer;
    }
    void deInit(bool bInitResult) override
    {
        m_log.push_back(bInitResult ? "module deInit 1" : "module deInit 0");
        if (m_bDestroyApplicationInDeInit)
            destroyApplication();
    }
    bool initRegistry() const override { return m_bInitRegistry; }
    std::string getLocale(bool bFromRegistry) const override
    {
        m_log.push_back(bFromRegistry ? "getLocale 1" : "getLocale 0");
        return {};
    }

    bool m_bInitAnswer = true;
    bool m_bInitRegistry = false;
    bool m_bDestroyApplicationInDeInit = true;

private:
    Log& m_log;
};

/// Makes `module` the current one (or none, for null) and restores the previous one.
class CurrentModuleScope
{
public:
    explicit CurrentModuleScope(AppModule* pModule)
        : m_pSaved(g_current)
    {
        g_current = pModule;
    }
    ~CurrentModuleScope() { g_current = m_pSaved; }
    CurrentModuleScope(const CurrentModuleScope&) = delete;
    CurrentModuleScope& operator=(const CurrentModuleScope&) = delete;

private:
    AppModule* m_pSaved;
};

} // namespace Vel::UIA::Test
