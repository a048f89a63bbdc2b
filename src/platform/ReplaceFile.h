#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// Gives the file at `path` exactly `bytes` as its content, so that whoever reads it sees either
// the whole earlier content or the whole new one, never a mix of two writers or an empty file
// in between. The new content is written to a file of our own making in the same folder and
// moved into place; what stood at the path is never opened, so a pipe there cannot hold the
// run up and a link there cannot carry the write elsewhere.
//
// Refused with error 75 naming the path, before anything is written:
// - a symbolic link at the path, dangling or not;
// - anything but a regular file (a folder, a pipe, a device, a socket);
// - a regular file with a second name (a hard link): its other names would keep the old
//   content, and whoever planted the link may be waiting to read or to lose it;
// - a file that this process may not write, though the folder would let it be replaced.
// A folder in which no file can be created (not writable) still lets an existing regular file
// of the path be written in place; then a concurrent writer is kept out by an exclusive lock,
// but a reader may see the file empty for a moment.
void ReplaceFileContent(const std::string& path, std::string_view bytes);

}  // namespace levelizer
