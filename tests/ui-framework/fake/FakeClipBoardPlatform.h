// The tests' system clipboard and drag source: they keep what they were given.
#pragma once

#include "fake/FakeExchangeData.h"
#include "ui-framework/DragDropSupport.h"

#include <functional>
#include <memory>

namespace Vel::UIA::Fake
{

class ClipBoardPlatform
{
public:
    /// The clipboard's contents: what the last write put there, or what a test offers.
    static ExchangeData& contents();
    /// Runs inside every read, as the platform's nested wait would run handlers.
    static inline std::function<void()> s_fnDuringRead;
    static inline int s_iReads = 0;
};

/// The drags the framework asked the platform to start.
class DragPlatform
{
public:
    struct tDrag
    {
        std::unique_ptr<ExchangeData> upData;
        DragDropSupport::DropEffect effects = 0;
        std::shared_ptr<DragDropSupport::DragImage> spImage;
    };

    /// The drag started last; its data is what a drop target would be offered.
    static tDrag& latest();
    static inline int s_iStarted = 0;
};

} // namespace Vel::UIA::Fake
