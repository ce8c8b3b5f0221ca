// Platform seam of the bundle, folder and file-lock functions; gp/linux/ implements it.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vel::detail
{

/// Canonical path of the running program's image: /proc/self/exe, else the loader's name of
/// the image that holds this code made canonical against the current folder. Empty when
/// neither works.
std::string current_image_path();

/// $HOME when set and not empty, else the password database's entry of the effective user.
std::optional<std::string> home_folder();

enum class standard_folder
{
    system_data,
    documents,
    music,
    pictures,
};
/// The platform's first folder of that kind, or nothing.
std::optional<std::string> standard_folder_path(standard_folder eFolder);

/// The descriptor of a stdio file, or -1.
int descriptor_of(std::FILE* pFile) noexcept;

enum class lock_operation
{
    exclusive,
    exclusive_no_wait,
    unlock,
};
/// Applies the advisory lock call: 0 on success, else the system's error number. A blocking
/// call interrupted by a signal is restarted.
int apply_file_lock(int iDescriptor, lock_operation eOperation) noexcept;
/// Whether an error number means "held elsewhere" for a call that must not wait.
bool is_would_block(int iError) noexcept;

} // namespace vel::detail
