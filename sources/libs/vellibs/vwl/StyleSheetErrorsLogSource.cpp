// The widget library's diagnostic sinks.
#include "vwl/StyleSheetErrorsLogSource.h"

#include <iterator>
#include <utility>

namespace Vel::VWL
{

// Keeps the process-wide list of diagnostic sinks and passes texts on to them. addSink appends a
// sink and returns a handle with its list position; resetting, overwriting or destroying that
// handle erases the entry, so whoever wants the sink must hold on to the handle.
std::list<StyleSheetErrorsLogSource::tLogSink> StyleSheetErrorsLogSource::m_logSinks;

StyleSheetErrorsLogSource::Registration::Registration(std::list<tLogSink>::iterator it) noexcept
    : m_itSink(it)
    , m_bRegistered(true)
{
}

StyleSheetErrorsLogSource::Registration::Registration(Registration&& other) noexcept
    : m_itSink(other.m_itSink)
    , m_bRegistered(std::exchange(other.m_bRegistered, false))
{
}

StyleSheetErrorsLogSource::Registration&
StyleSheetErrorsLogSource::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other)
    {
        // The handle's present sink has to go first: once the iterator is overwritten, nothing
        // could erase that entry.
        reset();
        m_itSink = other.m_itSink;
        m_bRegistered = std::exchange(other.m_bRegistered, false);
    }
    return *this;
}

StyleSheetErrorsLogSource::Registration::~Registration()
{
    reset();
}

void StyleSheetErrorsLogSource::Registration::reset() noexcept
{
    // A moved-from handle still carries the old iterator, so the flag alone decides whether there
    // is an entry to erase.
    if (m_bRegistered)
    {
        m_logSinks.erase(m_itSink);
        m_bRegistered = false;
    }
}

StyleSheetErrorsLogSource::Registration StyleSheetErrorsLogSource::addSink(tLogSink fnSink)
{
    m_logSinks.push_back(std::move(fnSink));
    return Registration(std::prev(m_logSinks.end()));
}

void StyleSheetErrorsLogSource::send(const std::string& strText)
{
    for (const tLogSink& fnSink : m_logSinks)
    {
        // Calling an empty std::function throws std::bad_function_call, so an empty sink is passed
        // over.
        if (fnSink)
            fnSink(strText);
    }
}

} // namespace Vel::VWL
