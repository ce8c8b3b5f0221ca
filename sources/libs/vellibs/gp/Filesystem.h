// Path text conversion and the user's standard folders.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace vel::filesystem
{

/// The path's native text, which is UTF-8 here. The bytes are not normalised: Linux file
/// names are bytes, and another normalisation form can name another file.
std::string to_utf8_string(const boost::filesystem::path& path);
/// A path made from the UTF-8 text, unchanged.
boost::filesystem::path from_utf8_string(const std::string& strUtf8);

/// The user's home folder: $HOME, else the password database. Throws
/// boost::filesystem::filesystem_error "Home folder cannot be inferred" when neither gives
/// one shorter than 1,024 bytes.
std::string home_dir();

/// Shared application data: the first absolute entry of $XDG_DATA_DIRS
/// (default /usr/local/share).
std::string system_data_dir();
/// The user's documents, music and pictures folders from the XDG user-folder settings
/// ($XDG_CONFIG_HOME/user-dirs.dirs), else "Documents", "Music", "Pictures" in the home
/// folder. They need not exist.
std::string user_documents_dir();
std::string user_music_dir();
std::string user_pictures_dir();
// Each throws boost::filesystem::filesystem_error "Error retrieving directory" when no
// folder can be found.

} // namespace vel::filesystem
