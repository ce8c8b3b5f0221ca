// The values of drag and drop: effects, results and the picture under the pointer.
#pragma once

#include "gp/Point.h"
#include "ui-framework/Picture.h"

#include <cstdint>

namespace Vel::UIA::DragDropSupport
{

/// A mask of eDropEffect bits: what a source allows, what a target takes.
using DropEffect = std::uint32_t;

enum eDropEffect : std::uint32_t
{
    eDropEffectNone = 0,
    eDropEffectCopy = 1,
    eDropEffectMove = 2,
    eDropEffectLink = 4,
};

/// How a drag started here ended (eDropResult).
using DropResult = std::uint32_t;

enum eDropResult : std::uint32_t
{
    eDropResultUnknown = 0,
    eDropResultCopy = 1,
    eDropResultMove = 2,
    eDropResultLink = 4,
    eDropResultGeneric = 8,
    /// Nobody took the drop.
    eDropResultNone = 64,
    eDropResultDelete = 128,
};

/// What follows the pointer during a drag; the hot spot is the pointer's place in it.
struct DragImage
{
    Picture picture;
    GP::Point hotSpot;
};

} // namespace Vel::UIA::DragDropSupport
