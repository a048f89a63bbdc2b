#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// What a message means for what follows it: a note tells, a warning tells of something the
// run passed over and went on, an error tells why something ended.
enum class MessageKind { Note, Warning, Error };

// The one form of every line the program writes to stderr: "Levelizer: ", then for a message
// its kind ("error: ", "warning: ", "note: "), then the text. A person who reads stderr, or a
// script that sorts it, finds every line of the program by the same prefix.
inline constexpr std::string_view kStderrPrefix = "Levelizer: ";

std::string DiagnosticLine(MessageKind kind, std::string_view text);

}  // namespace levelizer
