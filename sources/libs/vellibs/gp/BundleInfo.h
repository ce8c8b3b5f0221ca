// The bundle's information table: what a macOS bundle keeps in its info dictionary (version,
// identifier, name), compiled into the program by CMake (vel_bundle_info).
#pragma once

#include <span>
#include <string_view>

namespace vel::system
{

/// One key and its text value; both zero-terminated and living for the whole run.
struct bundle_info_entry
{
    const char* pszKey;
    const char* pszValue;
};

/// The program's table, installed during static initialisation by the unit CMake generates;
/// empty in a program that has none. Not locked: installed before `main`, read afterwards.
class bundle_info
{
public:
    static constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
    static constexpr const char* kVersionKey = "CFBundleVersion";
    static constexpr const char* kIdentifierKey = "CFBundleIdentifier";
    static constexpr const char* kNameKey = "CFBundleName";

    /// The value of `key`; null when the table has no such key.
    static const char* value(std::string_view key);
    /// Puts `collEntries` in place of the table (kept by reference, so it must outlive its
    /// use) and answers the table it replaces.
    static std::span<const bundle_info_entry>
    install(std::span<const bundle_info_entry> collEntries);
};

} // namespace vel::system
