// Path text conversion and the user's standard folders.
#include "gp/Filesystem.h"

#include "gp/FilesystemOSImpl.h"

#include <boost/filesystem/exception.hpp>
#include <boost/locale/util.hpp>

#include <boost/system/error_code.hpp>
#include <mutex>
#include <stdexcept>

namespace vel::filesystem
{

namespace
{

// Home folders this long or longer are refused.
constexpr std::size_t kHomeBufferSize = 1024;

// The path library converts to and from wide text through its locale, which is set to UTF-8
// once. Setting it first builds the environment's locale; when the environment names a locale
// the machine lacks, that throws and wide conversions stay unavailable. The narrow UTF-8 text
// used here is the native form and needs no conversion, so that is not an error.
void setUpPathConversion()
{
    static std::once_flag s_once;
    std::call_once(s_once,
                   []
                   {
                       try
                       {
                           boost::filesystem::path::imbue(boost::locale::util::create_utf8_codecvt(
                               std::locale::classic(), boost::locale::wchar_t_facet));
                       }
                       catch (const std::runtime_error&)
                       {
                       }
                   });
}

std::string standardFolder(vel::detail::standard_folder eFolder)
{
    std::optional<std::string> strPath = vel::detail::standard_folder_path(eFolder);
    if (!strPath || strPath->empty())
        throw boost::filesystem::filesystem_error(
            "Error retrieving directory",
            boost::system::errc::make_error_code(boost::system::errc::no_such_file_or_directory));
    return std::move(*strPath);
}

} // namespace

std::string to_utf8_string(const boost::filesystem::path& path)
{
    setUpPathConversion();
    return path.native();
}

boost::filesystem::path from_utf8_string(const std::string& strUtf8)
{
    setUpPathConversion();
    return boost::filesystem::path(strUtf8);
}

std::string home_dir()
{
    std::optional<std::string> strHome = vel::detail::home_folder();
    if (!strHome || strHome->empty() || strHome->size() >= kHomeBufferSize)
        throw boost::filesystem::filesystem_error(
            "Home folder cannot be inferred",
            boost::system::errc::make_error_code(boost::system::errc::no_such_file_or_directory));
    return std::move(*strHome);
}

std::string system_data_dir()
{
    return standardFolder(vel::detail::standard_folder::system_data);
}

std::string user_documents_dir()
{
    return standardFolder(vel::detail::standard_folder::documents);
}

std::string user_music_dir()
{
    return standardFolder(vel::detail::standard_folder::music);
}

std::string user_pictures_dir()
{
    return standardFolder(vel::detail::standard_folder::pictures);
}

} // namespace vel::filesystem
