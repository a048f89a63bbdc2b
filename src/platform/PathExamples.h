#pragma once

#include <string_view>

namespace levelizer {

// Paths in the examples the program gives a person, written as this system writes them: a
// Windows user is shown C:\runs\@42 and .\@1, a Linux user /runs/@42 and ./@1.
#ifdef _WIN32
inline constexpr std::string_view kStatusSwitchExample = "C:\\runs\\@42";
inline constexpr std::string_view kHereStatusSwitch = ".\\@1";
inline constexpr std::string_view kFolderSeparator = "\\";
#else
inline constexpr std::string_view kStatusSwitchExample = "/runs/@42";
inline constexpr std::string_view kHereStatusSwitch = "./@1";
inline constexpr std::string_view kFolderSeparator = "/";
#endif

}  // namespace levelizer
