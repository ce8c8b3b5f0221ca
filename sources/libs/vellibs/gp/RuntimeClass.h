// The process's small object runtime: named classes built while the program starts, with
// instance-variable layouts, methods and protocols, and the objects made from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vel::GP::OBJC
{

/// A method implementation; the caller casts it back to its real function type.
using IMP = void (*)();

class RuntimeClass;
/// A class slot's value: null until a class has been allocated into it. The registry owns
/// the class; instances share that ownership, so an instance outlives the class's disposal.
using Class = RuntimeClass*;

/// One run-time class. Allocated under a unique name, then filled (protocols, instance
/// variables, methods) and registered; only a registered class makes instances with
/// variables. Instance variables of a registered superclass come first in the layout.
class RuntimeClass : public std::enable_shared_from_this<RuntimeClass>
{
public:
    struct tIvar
    {
        std::string strName;
        std::size_t uSize = 0;
        std::size_t uOffset = 0;
        std::string strTypeEncoding;
    };
    struct tMethod
    {
        IMP pImplementation = nullptr;
        std::string strTypeEncoding;
    };

    RuntimeClass(std::string strName, std::string strSuperclassName,
                 std::shared_ptr<const RuntimeClass> pSuperclass);

    const std::string& name() const { return m_strName; }
    const std::string& superclassName() const { return m_strSuperclassName; }
    /// The registered class named as superclass when the class was allocated, else null.
    const RuntimeClass* superclass() const { return m_pSuperclass.get(); }
    bool isRegistered() const { return m_bRegistered; }
    /// Bytes of variable storage an instance needs.
    std::size_t instanceSize() const { return m_uInstanceSize; }

    /// Own variables first, then the superclass chain's; null when none has that name.
    const tIvar* findIvar(std::string_view name) const;
    /// Own methods first, then the superclass chain's; null when none answers the selector.
    const tMethod* findMethod(std::string_view selector) const;
    bool conformsTo(std::string_view protocol) const;

    /// Rejected after registration, for a name already in the chain, a size of 0 or an
    /// alignment (power of two) above the platform's largest.
    bool addIvar(std::string_view name, std::size_t uSize, std::uint8_t uAlignment,
                 std::string_view typeEncoding);
    /// Rejected when this class itself already has the selector (overriding is fine).
    bool addMethod(std::string_view selector, IMP pImplementation, std::string_view typeEncoding);
    bool addProtocol(std::string_view protocol);
    void markRegistered() { m_bRegistered = true; }

private:
    std::string m_strName;
    std::string m_strSuperclassName;
    std::shared_ptr<const RuntimeClass> m_pSuperclass;
    std::vector<tIvar> m_collIvars;
    std::map<std::string, tMethod, std::less<>> m_mapMethods;
    std::vector<std::string> m_collProtocols;
    std::size_t m_uInstanceSize = 0;
    bool m_bRegistered = false;
};

/// Base of every object made from a run-time class. Holds its class (keeping it alive) and
/// the zero-filled storage of the class's instance variables. Made from a null or not yet
/// registered class it has no class and no variables.
class Object
{
public:
    explicit Object(Class pClass);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const RuntimeClass* getClass() const { return m_pClass.get(); }
    /// The storage of `ivar`, which must belong to this object's class chain.
    void* ivarStorage(const RuntimeClass::tIvar& ivar) const
    {
        return reinterpret_cast<std::byte*>(m_pStorage.get()) + ivar.uOffset;
    }

private:
    std::shared_ptr<const RuntimeClass> m_pClass;
    std::unique_ptr<std::max_align_t[]> m_pStorage;
};

using id = Object*;

namespace DETAIL
{
/// The process-wide class and protocol tables. They are made on first use and never
/// destroyed, so factories may be built and destroyed during static initialisation and
/// exit in any unit order. Each call locks the tables.
Class allocateClassPair(std::string_view superclassName, std::string_view name);
void disposeClassPair(Class pClass);
void registerClassPair(Class pClass);
/// Any allocated class, registered or not; null when the name is free.
Class lookUpClass(std::string_view name);
bool isProtocolKnown(std::string_view name);
} // namespace DETAIL

/// Makes a protocol known to the runtime so that classes may adopt it. Idempotent.
void declareProtocol(std::string_view name);

} // namespace Vel::GP::OBJC
