// The data of a drag as the platform offers it to a drop target.
#pragma once

namespace Vel::UIA
{

class ClipBoardFormat;
class ClipBoardFormatHandle;

/// The platform's dragged data during one drag callback, for reading formats from it; the
/// drag payloads point at it. Main thread, valid during the callback only.
class ExchangeData
{
public:
    ExchangeData() = default;
    ExchangeData(const ExchangeData&) = delete;
    ExchangeData& operator=(const ExchangeData&) = delete;
    virtual ~ExchangeData() = default;

    /// Whether the data offers the format (text: any of the platform's text forms).
    virtual bool containsFormat(const ClipBoardFormatHandle& handle) const = 0;
    /// Fills the format from the data; false when it is not offered or no item was read.
    virtual bool getFormat(ClipBoardFormat& format) const = 0;
    /// The platform's own handle of the drag; not owned.
    virtual void* getOSHandle() const = 0;
};

} // namespace Vel::UIA
