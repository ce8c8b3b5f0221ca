// Entry to the style-sheet grammar. The grammar object, `StyleGrammar`, is defined in
// StyleGrammar.cpp alone: its spirit definition is slow to compile, so no other unit sees it.
#pragma once

#include <string>

namespace Vel::VWL
{

class StyleParser2;

/// Parses [pBegin, pEnd) with a fresh grammar (line counter at 1) for `parser`, under the
/// sheet's source name. True when the start rule matched up to the end of the text, which
/// the error recovery makes the case for every text.
bool runStyleGrammar(StyleParser2& parser, const std::string& strSourceName, const char* pBegin,
                     const char* pEnd);

} // namespace Vel::VWL
