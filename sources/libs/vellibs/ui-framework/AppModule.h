// The frame a program starts and stops in: its one application module.
#pragma once

#include <string>

namespace Vel::UIA
{

class IApplication;

/// A program defines exactly one module, a static object; the first module constructed
/// becomes the current one. The module starts the libraries, builds the program's objects
/// and owns the attached application from `attachApplication` on. Main thread only.
class AppModule
{
public:
    /// Becomes the current module when there is none yet.
    AppModule();
    /// Destroys an application that is still attached. Does not clear the current module.
    virtual ~AppModule();
    AppModule(const AppModule&) = delete;
    AppModule& operator=(const AppModule&) = delete;

    virtual bool init() = 0;
    /// Receives what `init` answered.
    virtual void deInit(bool bInitResult) = 0;
    /// Whether the user's language list is read at start. Default: false.
    virtual bool initRegistry() const;
    /// The user-interface language; an empty text lets the base library choose. Default:
    /// the registry's first language when `bFromRegistry`, else empty.
    virtual std::string getLocale(bool bFromRegistry) const;

    static AppModule* getCurrentModule();

    /// The start: the locale, assertions on, then `init`, whose answer is kept and returned.
    bool create();
    /// What `init` answered during `create`; false before.
    bool getInitResult() const { return m_bInitResult; }

    IApplication* getApplication() const { return m_pApplication; }
    /// Takes ownership and runs the application's `init`. False when one is attached
    /// already (`pApplication` is then left alone) or when `init` fails: the application then
    /// has had `deInit(false)` and stays attached until it is destroyed.
    bool attachApplication(IApplication* pApplication);
    /// The application's `deInit` with the init result, then its deletion; nothing when none
    /// is attached.
    void destroyApplication();

    /// The bundle's short version (else its version), cut at the first comma. Without one
    /// "?.??.???" is appended to `strOut` and the answer is false.
    bool getVersionInfo(std::string& strOut);
    /// The first of the user's "AppleLanguages"; empty when the read fails or finds none.
    std::string getLocaleInRegistry() const;

private:
    bool m_bInitResult = false;
    IApplication* m_pApplication = nullptr;
};

/// The current module; null before any module is constructed.
extern AppModule* g_current;

} // namespace Vel::UIA
