/*
 * Gives the resource tests their surroundings: temporary folder trees, a switched current folder,
 * a collector of diagnostics, and picture and font bytes made in memory. The classes undo their
 * effect on destruction. The functions return bytes or pixels, which a test can write into a tree,
 * and throw if they cannot produce them.
 */
#include "ResourceTestSupport.h"

#include "gp/Stream.h"
#include "ui-framework/ResourceFacade.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <png.h>

#include <stdexcept>

namespace Vel::VWL::TestSupport
{

namespace fs = boost::filesystem;

// Each % in the pattern becomes a random hex digit, which keeps parallel runs apart. The folder is
// created before canonical(), which fails on a path that does not exist.
TemporaryTree::TemporaryTree()
{
    const fs::path path = fs::temp_directory_path() / fs::unique_path("vwl-res-%%%%-%%%%-%%%%");
    fs::create_directories(path);
    // The resource manager compares against canonical program paths.
    m_path = fs::canonical(path);
}

TemporaryTree::~TemporaryTree()
{
    // The overload with an error code is used because an exception must not leave a destructor.
    boost::system::error_code error;
    fs::remove_all(m_path, error);
}

void TemporaryTree::writeFile(const std::string& strRelative, const std::string& strBytes) const
{
    const fs::path path = m_path / strRelative;
    fs::create_directories(path.parent_path());
    fs::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(strBytes.data(), std::streamsize(strBytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void TemporaryTree::makeFolder(const std::string& strRelative) const
{
    fs::create_directories(m_path / strRelative);
}

ScopedCurrentFolder::ScopedCurrentFolder(const fs::path& folder)
    : m_previous(fs::current_path())
{
    fs::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder()
{
    boost::system::error_code error;
    fs::current_path(m_previous, error);
}

// The callback stores into m_collTexts through `this`. That member is declared before
// m_registration, so it exists before the first text can arrive and outlives the registration.
TextSink::TextSink()
    : m_registration(StyleSheetErrorsLogSource::addSink(
          [this](std::string strText) { m_collTexts.push_back(std::move(strText)); }))
{
}

std::vector<std::string> TextSink::take()
{
    std::vector<std::string> collTexts;
    collTexts.swap(m_collTexts);
    return collTexts;
}

std::string makePNG(int iWidth, int iHeight, const std::vector<std::uint32_t>& collPixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(iWidth);
    image.height = png_uint_32(iHeight);
    // 0xAARRGGBB in memory on a little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    // The first call has no buffer and just reports the size needed; the second writes and sets
    // uSize to the bytes really used, to which the string is then cut. A row stride of 0 means
    // rows without gaps.
    png_alloc_size_t uSize = 0;
    if (!png_image_write_to_memory(&image, nullptr, &uSize, 0, collPixels.data(), 0, nullptr))
        throw std::runtime_error("libpng could not size the test picture");
    std::string strBytes(uSize, '\0');
    if (!png_image_write_to_memory(&image, strBytes.data(), &uSize, 0, collPixels.data(), 0,
                                   nullptr))
        throw std::runtime_error("libpng could not write the test picture");
    strBytes.resize(uSize);
    return strBytes;
}

std::vector<std::uint32_t> distinctPixels(int iWidth, int iHeight, std::uint32_t uBase)
{
    std::vector<std::uint32_t> collPixels;
    // Steps of 8 keep the pixels apart: 2 × 2 gives offsets 0, 8, 16 and 24. They are ORed in, so
    // bits of uBase in that range could make two pixels equal; beyond 32 pixels the offset passes
    // from blue into green.
    for (int i = 0; i < iWidth * iHeight; ++i)
        collPixels.push_back(0xFF000000u | uBase | std::uint32_t(i * 8));
    return collPixels;
}

std::string defaultFontBytes()
{
    const auto spStream = UIA::ResourceFacade::getResource(1, "TTFd", GP::Endian::eLittleEndian);
    if (!spStream)
        throw std::runtime_error("the default font is not embedded");
    const auto optBytes = GP::toStdVectorRaw<unsigned char>(*spStream);
    if (!optBytes)
        throw std::runtime_error("the default font cannot be read");
    return std::string(optBytes->begin(), optBytes->end());
}

} // namespace Vel::VWL::TestSupport
