// The widget library's diagnostic sinks: every diagnostic text of the library (resource look-ups,
// layout, style sheets) goes to each of them.
#pragma once

#include <functional>
#include <list>
#include <string>

namespace Vel::VWL
{

/// The process-wide list of sinks. Main thread only: the list is read without a lock and must
/// not change while a text is being sent (a sink must not add or remove sinks).
class StyleSheetErrorsLogSource
{
public:
    using tLogSink = std::function<void(std::string)>;

    /// Keeps one sink in the list while it lives; moving hands the sink over.
    class Registration
    {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

        /// Removes the sink now; afterwards the handle holds nothing.
        void reset() noexcept;
        bool isRegistered() const noexcept { return m_bRegistered; }

    private:
        friend class StyleSheetErrorsLogSource;
        explicit Registration(std::list<tLogSink>::iterator it) noexcept;

        std::list<tLogSink>::iterator m_itSink;
        bool m_bRegistered = false;
    };

    /// Appends the sink; it is removed when the returned handle is destroyed.
    [[nodiscard]] static Registration addSink(tLogSink fnSink);

    /// Gives each sink, in list order, its own copy of the text.
    static void send(const std::string& strText);

    /// A list (not a vector) so that a registration's position stays valid while others come
    /// and go.
    static std::list<tLogSink> m_logSinks;
};

} // namespace Vel::VWL
