// The settings facade: reads go to an installable back end under one recursive lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vel::GP
{

/// A settings store. The registry owns the installed back end and deletes it in `deInit`.
class IRegistryImpl
{
public:
    virtual ~IRegistryImpl() = default;
    /// Reads the values of `pszKey`; answers the read's result code (negative on failure).
    virtual std::int32_t get(const char* pszKey, std::vector<std::string>& collValues,
                             std::int32_t eMode) = 0;
    /// Called once under the registry lock before the back end is deleted.
    virtual void finish() = 0;
};

class Registry
{
public:
    enum eGetMode : std::int32_t
    {
        eGetDefault = 0,
    };

    /// Answered by `get` when no back end is installed (this program installs none).
    static constexpr std::int32_t kErrNoBackEnd = -1;

    /// Under the registry lock, forwards to the back end and answers its result.
    static std::int32_t get(const char* pszKey, std::vector<std::string>& collValues,
                            eGetMode eMode = eGetDefault);

    /// Finishes and deletes the back end under the registry lock; always answers true.
    static bool deInit();

    /// Takes ownership of `pImpl`; an installed back end is finished and deleted first.
    static void install(IRegistryImpl* pImpl);

    static IRegistryImpl* s_pImpl;
};

namespace DETAIL
{
/// Holds the registry lock for its lifetime. The lock is recursive so that a back end may
/// read the registry again while answering.
class Autolock
{
public:
    Autolock() { s_mutex.lock(); }
    ~Autolock() { s_mutex.unlock(); }
    Autolock(const Autolock&) = delete;
    Autolock& operator=(const Autolock&) = delete;

    static std::recursive_mutex s_mutex;
};
} // namespace DETAIL

} // namespace Vel::GP
