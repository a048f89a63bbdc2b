#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// The host reads the status file and the log in the Windows-1252 code page. Text inside the
// program is UTF-8; a character that code page cannot hold, and every byte that is not part of
// a valid UTF-8 sequence, is written as "?".
std::string ToWindows1252(std::string_view utf8);

// A text file opened for writing in the Windows-1252 code page: created when missing, emptied
// when present, and closed however the scope is left. Writes go straight to the file, so what
// has been written is there even if the process ends abruptly afterwards. Every failure is
// error 75 naming the path.
class SingleByteTextFile {
public:
    explicit SingleByteTextFile(const std::string& path);
    ~SingleByteTextFile();
    SingleByteTextFile(const SingleByteTextFile&) = delete;
    SingleByteTextFile& operator=(const SingleByteTextFile&) = delete;

    // Appends the text as it stands; no line end is added.
    void Write(std::string_view utf8Text);
    // Closes the file; a later Write is an error. Closing twice is harmless.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// Creates or empties the file, writes the text (no line end added) and closes it.
void WriteWholeTextFile(const std::string& path, std::string_view utf8Text);

}  // namespace levelizer
