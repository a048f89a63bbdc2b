#pragma once

#include <string_view>

namespace levelizer {

// True for a name that Windows reads in its device namespace, where it reaches a pipe, a port
// or a driver rather than a file: \\.\pipe\x, \\.\COM1, the same written with forward slashes
// (which Windows reads alike, //?/ included), and \\?\ before anything but a drive (\\?\C:\),
// a share (\\?\UNC\server\share\) or a volume (\\?\Volume{...}\). Those three are the long
// form of a file's name, which is not limited to 260 characters, and are files' names here.
// The test is by the text alone, so it reads the same on every system; only the Windows
// program asks it.
bool NamesWindowsDevice(std::string_view path);

}  // namespace levelizer
