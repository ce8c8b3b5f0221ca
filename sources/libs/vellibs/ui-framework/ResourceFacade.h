// Resources by numeric id and four-character type: the in-memory map, else the program's
// compiled resources.
#pragma once

#include "ui-framework/ResourceMap.h"

#include "gp/Endian.h"
#include "gp/Stream.h"

#include <memory>

namespace Vel::UIA::ResourceFacade
{

/// Empty at start; main thread only.
extern ResourceMap g_theResourceMap;

/// A stream over the resource from the map, else from the compiled resources (type as name,
/// id as index); null when neither holds it or `pszType` is null.
std::unique_ptr<Vel::GP::Stream> getResource(unsigned uId, const char* pszType,
                                             Vel::GP::Endian::eByteOrder eOrder);
void clearResourceMap();

} // namespace Vel::UIA::ResourceFacade
