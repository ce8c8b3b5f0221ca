// Folders, picture files and a diagnostic sink for the resource manager's tests.
#pragma once

#include "vwl/StyleSheetErrorsLogSource.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Vel::VWL::TestSupport
{

/// A new folder under the system's temporary folder (its canonical path), removed with all
/// it holds on destruction.
class TemporaryTree
{
public:
    TemporaryTree();
    ~TemporaryTree();
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;

    const boost::filesystem::path& path() const noexcept { return m_path; }
    /// Writes `strBytes` to the relative path, making its folders.
    void writeFile(const std::string& strRelative, const std::string& strBytes) const;
    void makeFolder(const std::string& strRelative) const;

private:
    boost::filesystem::path m_path;
};

/// Makes `folder` the current folder until destruction.
class ScopedCurrentFolder
{
public:
    explicit ScopedCurrentFolder(const boost::filesystem::path& folder);
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    boost::filesystem::path m_previous;
};

/// Collects the widget library's diagnostic texts while it lives.
class TextSink
{
public:
    TextSink();

    /// The texts sent so far, which are then forgotten.
    std::vector<std::string> take();

private:
    std::vector<std::string> m_collTexts;
    StyleSheetErrorsLogSource::Registration m_registration;
};

/// A PNG file of 8-bit RGBA: `collPixels` are 0xAARRGGBB, row after row.
std::string makePNG(int iWidth, int iHeight, const std::vector<std::uint32_t>& collPixels);

/// `iWidth` × `iHeight` opaque pixels, each different from the others, in `uBase`'s colour
/// range.
std::vector<std::uint32_t> distinctPixels(int iWidth, int iHeight, std::uint32_t uBase);

/// The default font "TTFd" 1 as the program embeds it.
std::string defaultFontBytes();

} // namespace Vel::VWL::TestSupport
