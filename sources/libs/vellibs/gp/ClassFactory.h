// Builds the native classes of the platform halves at run time under unique names, and
// reads and writes the named instance variables through which their objects find the
// framework objects behind them.
#pragma once

#include "gp/RuntimeClass.h"

#include <cstddef>
#include <cstdint>

namespace Vel::GP::OBJC
{

/// Builds one class into a caller-owned class slot, which lives as long as the program.
/// The factory leaves the built class in the slot; its destruction disposes of the class
/// and empties the slot. Used during static initialisation, one static factory beside each
/// class slot.
class ClassFactory
{
public:
    explicit ClassFactory(Class& rClassSlot) noexcept
        : m_rClassSlot(rClassSlot)
    {
    }
    ~ClassFactory();
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    /// Allocates a class under `pszName`, or when that is taken under the first free one of
    /// `pszName` followed by a four-digit counter from 0001 (more digits past 9999). Both
    /// names are 7-bit text; a null, empty or non-7-bit name fails. A class the slot already
    /// holds is disposed of first.
    bool generateUniqueClass(const char* pszName, const char* pszSuperclassName);
    /// False when the protocol is unknown or the class already adopts it.
    bool addProtocol(const char* pszName);
    /// `uAlignment` is a power of two (3 for eight bytes). False once registered.
    bool addMemberVar(const char* pszName, std::size_t uSize, std::uint8_t uAlignment,
                      const char* pszTypeEncoding);
    bool addMethod(const char* pszSelector, IMP pImplementation, const char* pszTypeEncoding);
    template <typename R, typename... Args>
    bool addMethod(const char* pszSelector, R (*pfn)(Args...), const char* pszTypeEncoding)
    {
        return addMethod(pszSelector, reinterpret_cast<IMP>(pfn), pszTypeEncoding);
    }
    /// Takes the type encoding of the inherited method of the selector; false when the
    /// superclass chain has none.
    bool addMethodByLookup(const char* pszSelector, IMP pImplementation);
    template <typename R, typename... Args>
    bool addMethodByLookup(const char* pszSelector, R (*pfn)(Args...))
    {
        return addMethodByLookup(pszSelector, reinterpret_cast<IMP>(pfn));
    }
    /// From now on instances of the class get their variables.
    void doRegister();
    /// The class's name with any counter suffix; null while the slot is empty. Valid while
    /// the class is in the slot.
    const char* getClassName() const;

private:
    Class& m_rClassSlot;
};

// Instance-variable access by name. A null object, a class without the variable or a
// variable of another size reads as null, 0 or 0.0 and swallows writes. No lock: callers
// run on the main thread.
void* getIvarPtr(id object, const char* pszName);
/// Stores the pointer as is: no ownership is taken or given up.
void setIvarPtr(id object, const char* pszName, void* pValue);
std::uint32_t getIvarUInt32(id object, const char* pszName);
void setIvarUInt32(id object, const char* pszName, std::uint32_t uValue);
float getIvarFloat(id object, const char* pszName);
void setIvarFloat(id object, const char* pszName, float fValue);

} // namespace Vel::GP::OBJC
