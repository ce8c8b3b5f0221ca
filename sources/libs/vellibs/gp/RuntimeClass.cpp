// The object runtime's classes, objects and process-wide tables.
#include "gp/RuntimeClass.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>

namespace Vel::GP::OBJC
{

namespace
{
constexpr std::size_t kMaxAlignment = alignof(std::max_align_t);
constexpr std::size_t kMaxInstanceSize = std::numeric_limits<std::ptrdiff_t>::max();

struct tRuntimeTables
{
    std::mutex mtx;
    std::map<std::string, std::shared_ptr<RuntimeClass>, std::less<>> mapClasses;
    std::set<std::string, std::less<>> setProtocols;
};

tRuntimeTables& runtimeTables()
{
    // Never destroyed: class factories dispose of their classes at exit, possibly after
    // every ordinary static of this unit is gone.
    static tRuntimeTables* s_pTables = new tRuntimeTables;
    return *s_pTables;
}
} // namespace

RuntimeClass::RuntimeClass(std::string strName, std::string strSuperclassName,
                           std::shared_ptr<const RuntimeClass> pSuperclass)
    : m_strName(std::move(strName))
    , m_strSuperclassName(std::move(strSuperclassName))
    , m_pSuperclass(std::move(pSuperclass))
    , m_uInstanceSize(m_pSuperclass ? m_pSuperclass->instanceSize() : 0)
{
}

const RuntimeClass::tIvar* RuntimeClass::findIvar(std::string_view name) const
{
    for (const RuntimeClass* pClass = this; pClass; pClass = pClass->superclass())
    {
        auto it = std::find_if(pClass->m_collIvars.begin(), pClass->m_collIvars.end(),
                               [&](const tIvar& ivar) { return ivar.strName == name; });
        if (it != pClass->m_collIvars.end())
            return &*it;
    }
    return nullptr;
}

const RuntimeClass::tMethod* RuntimeClass::findMethod(std::string_view selector) const
{
    for (const RuntimeClass* pClass = this; pClass; pClass = pClass->superclass())
    {
        auto it = pClass->m_mapMethods.find(selector);
        if (it != pClass->m_mapMethods.end())
            return &it->second;
    }
    return nullptr;
}

bool RuntimeClass::conformsTo(std::string_view protocol) const
{
    for (const RuntimeClass* pClass = this; pClass; pClass = pClass->superclass())
    {
        if (std::find(pClass->m_collProtocols.begin(), pClass->m_collProtocols.end(), protocol) !=
            pClass->m_collProtocols.end())
            return true;
    }
    return false;
}

bool RuntimeClass::addIvar(std::string_view name, std::size_t uSize, std::uint8_t uAlignment,
                           std::string_view typeEncoding)
{
    if (m_bRegistered || name.empty() || uSize == 0 || uAlignment >= 8 ||
        (std::size_t{1} << uAlignment) > kMaxAlignment || findIvar(name))
        return false;
    const std::size_t uAlign = std::size_t{1} << uAlignment;
    // The layout and the objects' storage, rounded to whole max_align_t, must not wrap.
    if (uSize > kMaxInstanceSize - kMaxAlignment ||
        m_uInstanceSize > kMaxInstanceSize - kMaxAlignment - uSize)
        return false;
    const std::size_t uOffset = (m_uInstanceSize + uAlign - 1) / uAlign * uAlign;
    m_collIvars.push_back(tIvar{std::string(name), uSize, uOffset, std::string(typeEncoding)});
    m_uInstanceSize = uOffset + uSize;
    return true;
}

bool RuntimeClass::addMethod(std::string_view selector, IMP pImplementation,
                             std::string_view typeEncoding)
{
    if (selector.empty() || !pImplementation)
        return false;
    return m_mapMethods
        .emplace(std::string(selector), tMethod{pImplementation, std::string(typeEncoding)})
        .second;
}

bool RuntimeClass::addProtocol(std::string_view protocol)
{
    if (conformsTo(protocol))
        return false;
    m_collProtocols.emplace_back(protocol);
    return true;
}

Object::Object(Class pClass)
{
    if (!pClass || !pClass->isRegistered())
        return;
    m_pClass = pClass->shared_from_this();
    const std::size_t uSize = m_pClass->instanceSize();
    if (uSize > 0)
    {
        const std::size_t uCount =
            (uSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
        m_pStorage = std::make_unique<std::max_align_t[]>(uCount);
        // Value-initialising the array leaves max_align_t's padding bytes as they were.
        std::memset(static_cast<void*>(m_pStorage.get()), 0, uCount * sizeof(std::max_align_t));
    }
}

Object::~Object() = default;

namespace DETAIL
{

Class allocateClassPair(std::string_view superclassName, std::string_view name)
{
    tRuntimeTables& tables = runtimeTables();
    std::lock_guard lock(tables.mtx);
    if (name.empty() || tables.mapClasses.contains(name))
        return nullptr;
    // Only a registered superclass lends its layout and methods; any other name is a root
    // class that merely records what it stands in for.
    std::shared_ptr<const RuntimeClass> pSuperclass;
    auto itSuper = tables.mapClasses.find(superclassName);
    if (itSuper != tables.mapClasses.end() && itSuper->second->isRegistered())
        pSuperclass = itSuper->second;
    auto pClass =
        std::make_shared<RuntimeClass>(std::string(name), std::string(superclassName), pSuperclass);
    tables.mapClasses.emplace(std::string(name), pClass);
    return pClass.get();
}

void disposeClassPair(Class pClass)
{
    if (!pClass)
        return;
    tRuntimeTables& tables = runtimeTables();
    std::shared_ptr<RuntimeClass> pKeep; // released after the lock
    std::lock_guard lock(tables.mtx);
    auto it = tables.mapClasses.find(pClass->name());
    if (it != tables.mapClasses.end() && it->second.get() == pClass)
    {
        pKeep = std::move(it->second);
        tables.mapClasses.erase(it);
    }
}

void registerClassPair(Class pClass)
{
    if (!pClass)
        return;
    std::lock_guard lock(runtimeTables().mtx);
    pClass->markRegistered();
}

Class lookUpClass(std::string_view name)
{
    tRuntimeTables& tables = runtimeTables();
    std::lock_guard lock(tables.mtx);
    auto it = tables.mapClasses.find(name);
    return it == tables.mapClasses.end() ? nullptr : it->second.get();
}

bool isProtocolKnown(std::string_view name)
{
    tRuntimeTables& tables = runtimeTables();
    std::lock_guard lock(tables.mtx);
    return tables.setProtocols.contains(name);
}

} // namespace DETAIL

void declareProtocol(std::string_view name)
{
    if (name.empty())
        return;
    tRuntimeTables& tables = runtimeTables();
    std::lock_guard lock(tables.mtx);
    tables.setProtocols.emplace(name);
}

} // namespace Vel::GP::OBJC
