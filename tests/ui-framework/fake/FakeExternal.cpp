// The tests' system handler of addresses: it takes every address and keeps the last one.
#include "fake/FakeExternal.h"

#include "ui-framework/External.h"

namespace Vel::UIA
{

bool External::openPreprocessedURL(const char* pszUrl)
{
    Fake::External::s_collOpened.emplace_back(pszUrl);
    return true;
}

} // namespace Vel::UIA
