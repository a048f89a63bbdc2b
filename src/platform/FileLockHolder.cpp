/*
 * Words a lock holder for messages, without parentheses when the program's name is empty.
 */
#include "platform/FileLockHolder.h"

namespace levelizer {

std::string HolderText(const FileLockHolder& holder) {
    std::string text = "process " + std::to_string(holder.pid);
    if (!holder.program.empty()) text += " (" + holder.program + ")";
    return text;
}

}  // namespace levelizer
