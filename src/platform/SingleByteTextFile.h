#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// The host reads the status file and the log in the Windows-1252 code page. Text inside the
// program is UTF-8; a character that code page cannot hold, and every byte that is not part of
// a valid UTF-8 sequence, is written as "?".
std::string ToWindows1252(std::string_view utf8);

// Gives the file the text in that code page as its whole content, no line end added (see
// ReplaceFileContent: a reader sees one whole content; links, pipes and other names refused).
void WriteWholeTextFile(const std::string& path, std::string_view utf8Text);

}  // namespace levelizer
