// Shortening of UTF-8 texts to a width, measured by the caller (fonts, panels).
#pragma once

#include "gp/CharSequence.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vel::GP
{

/// Crops a text to a width by one of ten modes. It measures nothing itself: each call gets
/// a width function and a position function in the caller's unit (typically pixels).
/// Immutable after construction. Every text handed in must be followed by a zero byte,
/// since the measuring functions take terminated texts.
class StringCropper
{
public:
    enum eCropMode : std::int32_t
    {
        eCropNone = 0,
        /// End cut, ellipsis after the kept start.
        eCropAppend = 1,
        /// Start cut, ellipsis before the kept end.
        eCropPrepend = 2,
        /// Middle folders of a path replaced by the ellipsis.
        eCropPath = 3,
        /// As eCropPath, after replacing a standard folder at the start by its alias.
        eCropPathAliased = 4,
        /// Characters dropped in stages, no ellipsis.
        eCropShrink = 5,
        /// Words abbreviated and joined, no ellipsis.
        eCropShrink2 = 6,
        /// Replacement list applied, then as eCropShrink2.
        eCropShrink3 = 7,
        /// Middle cut, ellipsis between head and tail.
        eCropMiddle = 8,
        /// Balanced middle cut counted in characters; the ellipsis shrinks when little is left.
        eCropMiddle2 = 9,
    };

    /// Width of a zero-terminated UTF-8 text.
    using WidthFunction = std::function<std::int32_t(const char* pszText)>;
    /// Byte offset at which a zero-terminated UTF-8 text must be cut so that the part before
    /// it fits `iPosition` (same unit as the width).
    using PositionFunction =
        std::function<std::int32_t(const char* pszText, std::int32_t iPosition)>;

    /// One entry of the replacement list: (search text, replacement text).
    using tReplacement = std::pair<std::string, std::string>;

    StringCropper();
    StringCropper(eCropMode eMode, const CharSequence<char>& ellipsis);

    /// The text cropped by this cropper's mode. An empty text gives an empty string; modes
    /// 0 and outside 1 to 9 give the text unchanged. Invalid UTF-8 met while stepping over
    /// characters throws std::out_of_range; empty measuring functions throw
    /// std::bad_function_call.
    std::string cropString(const CharSequence<char>& text, std::int32_t iWidth,
                           const WidthFunction& fnWidth, const PositionFunction& fnPosition) const;

    std::string cropStringAppend(const CharSequence<char>& text, const WidthFunction& fnWidth,
                                 const PositionFunction& fnPosition, std::int32_t iWidth) const;
    std::string cropStringPrepend(const CharSequence<char>& text, const WidthFunction& fnWidth,
                                  const PositionFunction& fnPosition, std::int32_t iWidth) const;
    /// Modes 3 and 4; the aliases are applied in mode 4 only. Mode 4 must be used from one
    /// thread: the aliases are built on its first use without a lock.
    std::string cropStringPath(const CharSequence<char>& text, const WidthFunction& fnWidth,
                               const PositionFunction& fnPosition, std::int32_t iWidth) const;
    std::string cropStringShrink(const CharSequence<char>& text, const WidthFunction& fnWidth,
                                 const PositionFunction& fnPosition, std::int32_t iWidth) const;
    std::string cropStringShrink2(const CharSequence<char>& text, const WidthFunction& fnWidth,
                                  const PositionFunction& fnPosition, std::int32_t iWidth) const;
    std::string cropStringShrink3(const CharSequence<char>& text, const WidthFunction& fnWidth,
                                  const PositionFunction& fnPosition, std::int32_t iWidth) const;
    std::string cropStringMiddle(const CharSequence<char>& text, const WidthFunction& fnWidth,
                                 const PositionFunction& fnPosition, std::int32_t iWidth) const;
    std::string cropStringMiddle2(const CharSequence<char>& text, const WidthFunction& fnWidth,
                                  const PositionFunction& fnPosition, std::int32_t iWidth) const;

protected:
    eCropMode m_eCropMode;
    std::string m_strEllipsis;
    /// Used by mode 7 only, in order; both constructors leave it empty.
    std::vector<tReplacement> m_collReplacements;
};

namespace DETAIL
{
/// Folder path (UTF-8, no trailing "/") to its alias ("[Music]"), ordered byte-wise. Built
/// once, on the first mode-4 crop, and never changed afterwards.
extern std::map<std::string, std::string> s_mapSymbolicFolders;
extern bool s_bSymbolicFoldersInitialized;

/// One standard-folder look-up; throws when the folder cannot be found.
using FolderLookup = std::string (*)();
/// The folders that get an alias, in the order they are added: system data, home, documents,
/// music, pictures. Tests replace the list (and clear the two above) to run the aliases on
/// folders of their own.
extern std::vector<FolderLookup> s_collSymbolicFolderLookups;

/// Fills the folder aliases once. A folder whose look-up fails is left out.
void initFileNameAliasMap();
/// Adds one folder; a path without any "/" (after dropping one trailing "/") is ignored.
void addAlias(const boost::filesystem::path& folder);
} // namespace DETAIL

} // namespace Vel::GP
