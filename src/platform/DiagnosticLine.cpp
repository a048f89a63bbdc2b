/*
 * Builds a stderr line from prefix, kind word and text, without a line end.
 */
#include "platform/DiagnosticLine.h"

namespace levelizer {

namespace {

std::string_view KindWord(MessageKind kind) {
    switch (kind) {
        case MessageKind::Note:
            return "note: ";
        case MessageKind::Warning:
            return "warning: ";
        case MessageKind::Error:
            // Error shares the final return with values outside the enumerators.
            break;
    }
    return "error: ";
}

}  // namespace

std::string DiagnosticLine(MessageKind kind, std::string_view text) {
    std::string line(kStderrPrefix);
    line += KindWord(kind);
    line += text;
    return line;
}

}  // namespace levelizer
