#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace levelizer {

// The numbers of the host's error kinds. They reach the host and the person reading its log
// ("Run-time error 9 ..."), so each keeps its value.
enum class ErrorNumber : int {
    kInvalidArgument = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kOutOfRange = 9,
    kTypeMismatch = 13,
    kInvalidUseOfNull = 94,
    kDuplicateKey = 457,
    // Errors raised by a database backend carry this number and the provider's own text.
    kDatabase = -2147467259,
    // A parameter or field name that a database collection does not hold.
    kItemNotFound = 3265,
    // A file that cannot be opened, written or closed.
    kFileAccess = 75,
};

// The number as the host shows it.
constexpr int NumberValue(ErrorNumber number) noexcept {
    return static_cast<int>(number);
}

// For test and diagnostic output: the number as the host shows it.
std::ostream& operator<<(std::ostream& out, ErrorNumber number);

// The one error type of the program: a number that tells the kind of failure and a text that
// says what went wrong with what. Few places stop an error and make it an outcome: opening the
// connection and preparing the insert command (no connection or command, and the reason),
// inserting a row (the refused row and the reason), all of which the run reports itself, and
// the process entry (shown, the status file left at "FAILURE", a non-zero exit); the window's
// Continue button catches too, since no error may escape into the window's event loop. Other
// catches add to an error and throw it on, or drop only a better guess. A fault of the program
// itself is no Error but an InternalFault.
class Error : public std::runtime_error {
public:
    // The numbers under the error's own name, as every thrower writes them.
    static constexpr ErrorNumber kInvalidArgument = ErrorNumber::kInvalidArgument;
    static constexpr ErrorNumber kOverflow = ErrorNumber::kOverflow;
    static constexpr ErrorNumber kOutOfMemory = ErrorNumber::kOutOfMemory;
    static constexpr ErrorNumber kOutOfRange = ErrorNumber::kOutOfRange;
    static constexpr ErrorNumber kTypeMismatch = ErrorNumber::kTypeMismatch;
    static constexpr ErrorNumber kInvalidUseOfNull = ErrorNumber::kInvalidUseOfNull;
    static constexpr ErrorNumber kDuplicateKey = ErrorNumber::kDuplicateKey;
    static constexpr ErrorNumber kDatabase = ErrorNumber::kDatabase;
    static constexpr ErrorNumber kItemNotFound = ErrorNumber::kItemNotFound;
    static constexpr ErrorNumber kFileAccess = ErrorNumber::kFileAccess;

    Error(ErrorNumber number, std::string text) : std::runtime_error(text), number_(number) {}

    ErrorNumber Number() const noexcept { return number_; }
    std::string Text() const { return what(); }

private:
    ErrorNumber number_;
};

// The short name of an error kind ("Overflow", "Type mismatch", ...), for messages that name
// the kind of error besides its text.
std::string ErrorKindName(ErrorNumber number);

}  // namespace levelizer
