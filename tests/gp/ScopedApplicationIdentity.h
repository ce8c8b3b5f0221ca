// The application's name and signature, put back when a test that changes them ends.
#pragma once

#include "gp/Application.h"

#include <string>

namespace Vel::GP::Test
{

/// The identity is process-wide and the library start sets it: every test that sets it, or
/// starts the library, holds one of these so that later tests still see the defaults.
class ScopedApplicationIdentity
{
public:
    ScopedApplicationIdentity()
        : m_strName(Application::getName())
        , m_signature(Application::getSignature())
    {
    }
    ~ScopedApplicationIdentity()
    {
        Application::setName(m_strName.c_str());
        Application::setSignature(m_signature);
    }
    ScopedApplicationIdentity(const ScopedApplicationIdentity&) = delete;
    ScopedApplicationIdentity& operator=(const ScopedApplicationIdentity&) = delete;

private:
    std::string m_strName;
    FileTypeMacMagic m_signature;
};

} // namespace Vel::GP::Test
