// Run-time class building on the process's object runtime, and instance-variable access.
#include "gp/ClassFactory.h"

#include <cstring>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Vel::GP::OBJC
{

namespace
{
// Builds a class step by step in a slot the caller owns: generateUniqueClass allocates it, the add
// functions extend it, and doRegister hands it to the runtime. They all work on the class
// currently in the slot, and the add functions answer false while the slot is empty. The
// instance-variable accessors at the end need no factory: they find the variable through the
// object's own class and copy its bytes in or out.
bool isSevenBit(const char* pszText)
{
    for (const char* p = pszText; *p; ++p)
    {
        if (static_cast<unsigned char>(*p) & 0x80)
            return false;
    }
    return true;
}

/// The variable when `object`'s class has one of that name and exactly `uSize` bytes.
void* ivarStorage(id object, const char* pszName, std::size_t uSize)
{
    // A missing object, name or class gives null, which the callers below treat as nothing to
    // copy.
    if (!object || !pszName || !object->getClass())
        return nullptr;
    const RuntimeClass::tIvar* pIvar = object->getClass()->findIvar(pszName);
    if (!pIvar || pIvar->uSize != uSize)
        return nullptr;
    return object->ivarStorage(*pIvar);
}

// The value starts zeroed, so a variable that is not found reads as null or 0. Copying bytes
// avoids assuming that the storage is aligned for T.
template <typename T>
T readIvar(id object, const char* pszName)
{
    T value{};
    if (void* pStorage = ivarStorage(object, pszName, sizeof(T)))
        std::memcpy(&value, pStorage, sizeof(T));
    return value;
}

template <typename T>
void writeIvar(id object, const char* pszName, T value)
{
    if (void* pStorage = ivarStorage(object, pszName, sizeof(T)))
        std::memcpy(pStorage, &value, sizeof(T));
}
} // namespace

// The slot is held by reference, so clearing it here is seen by everyone who reads it; the slot
// must therefore still exist when the factory is destroyed.
ClassFactory::~ClassFactory()
{
    if (m_rClassSlot)
    {
        DETAIL::disposeClassPair(m_rClassSlot);
        m_rClassSlot = nullptr;
    }
}

bool ClassFactory::generateUniqueClass(const char* pszName, const char* pszSuperclassName)
{
    // This happens before the names are checked, so a call that fails on a bad name still leaves
    // the slot empty.
    if (m_rClassSlot)
    {
        DETAIL::disposeClassPair(m_rClassSlot);
        m_rClassSlot = nullptr;
    }
    if (!pszName || !*pszName || !isSevenBit(pszName))
        return false;
    // Without a (registered) superclass the class is a root class.
    if (!pszSuperclassName)
        pszSuperclassName = "";
    else if (!isSevenBit(pszSuperclassName))
        return false;

    // Allocation fails only on a taken name, so trying the candidates in turn is also safe
    // against another thread taking one in between.
    const std::string_view name(pszName);
    std::string strCandidate(name);
    long lCounter = 1;
    // The suffix is put on the original name each time, not on the last candidate: with "View" and
    // "View0001" taken, the third try is "View0002". The slot stays null until an allocation
    // succeeds, which ends the loop.
    while (!(m_rClassSlot = DETAIL::allocateClassPair(pszSuperclassName, strCandidate)))
        strCandidate = fmt::format("{}{:04d}", name, lCounter++);
    return true;
}

bool ClassFactory::addProtocol(const char* pszName)
{
    if (!m_rClassSlot || !pszName || !DETAIL::isProtocolKnown(pszName))
        return false;
    return m_rClassSlot->addProtocol(pszName);
}

bool ClassFactory::addMemberVar(const char* pszName, std::size_t uSize, std::uint8_t uAlignment,
                                const char* pszTypeEncoding)
{
    if (!m_rClassSlot || !pszName || !pszTypeEncoding)
        return false;
    return m_rClassSlot->addIvar(pszName, uSize, uAlignment, pszTypeEncoding);
}

bool ClassFactory::addMethod(const char* pszSelector, IMP pImplementation,
                             const char* pszTypeEncoding)
{
    if (!m_rClassSlot || !pszSelector || !pszTypeEncoding)
        return false;
    return m_rClassSlot->addMethod(pszSelector, pImplementation, pszTypeEncoding);
}

bool ClassFactory::addMethodByLookup(const char* pszSelector, IMP pImplementation)
{
    if (!m_rClassSlot || !pszSelector)
        return false;
    // Only the type encoding comes from the method found; the implementation is the caller's.
    const RuntimeClass::tMethod* pInherited = m_rClassSlot->findMethod(pszSelector);
    if (!pInherited)
        return false;
    const std::string strTypeEncoding = pInherited->strTypeEncoding; // the map may grow
    return m_rClassSlot->addMethod(pszSelector, pImplementation, strTypeEncoding);
}

void ClassFactory::doRegister()
{
    DETAIL::registerClassPair(m_rClassSlot);
}

const char* ClassFactory::getClassName() const
{
    return m_rClassSlot ? m_rClassSlot->name().c_str() : nullptr;
}

void* getIvarPtr(id object, const char* pszName)
{
    return readIvar<void*>(object, pszName);
}

void setIvarPtr(id object, const char* pszName, void* pValue)
{
    writeIvar<void*>(object, pszName, pValue);
}

std::uint32_t getIvarUInt32(id object, const char* pszName)
{
    return readIvar<std::uint32_t>(object, pszName);
}

void setIvarUInt32(id object, const char* pszName, std::uint32_t uValue)
{
    writeIvar<std::uint32_t>(object, pszName, uValue);
}

// Floats and 32-bit integers are both four bytes, so the size check does not tell them apart:
// reading a float variable as an integer gives its bit pattern.
float getIvarFloat(id object, const char* pszName)
{
    return readIvar<float>(object, pszName);
}

void setIvarFloat(id object, const char* pszName, float fValue)
{
    writeIvar<float>(object, pszName, fValue);
}

} // namespace Vel::GP::OBJC
