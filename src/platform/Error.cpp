/*
 * Turns an error number into text in two independent ways: streamed as its plain integer, or
 * looked up as a short fixed name.
 */
#include "platform/Error.h"

#include <ostream>

namespace levelizer {

std::ostream& operator<<(std::ostream& out, ErrorNumber number) {
    // A scoped enum has no implicit conversion to int, so streaming number itself would call this
    // operator again without end.
    return out << NumberValue(number);
}

std::string ErrorKindName(ErrorNumber number) {
    switch (number) {
        case Error::kInvalidArgument:
            return "Invalid procedure call or argument";
        case Error::kOverflow:
            return "Overflow";
        case Error::kOutOfMemory:
            return "Out of memory";
        case Error::kOutOfRange:
            return "Subscript out of range";
        case Error::kTypeMismatch:
            return "Type mismatch";
        case Error::kInvalidUseOfNull:
            return "Invalid use of Null";
        case Error::kDuplicateKey:
            return "This key is already associated with an element";
        case Error::kDatabase:
            return "Database error";
        case Error::kItemNotFound:
            return "Item not found";
        case Error::kFileAccess:
            return "Path/File access error";
    }
    // Each enumerator returns above; a number cast from another int, such as 11, or an enumerator
    // added without a case ends here.
    return "Error";
}

}  // namespace levelizer
