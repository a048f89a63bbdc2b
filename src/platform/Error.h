#pragma once

#include <stdexcept>
#include <string>

namespace levelizer {

// The one error type of the program: a number that tells the kind of failure and a text that
// says what went wrong with what. Few places stop an error and make it an outcome: opening the
// connection (no connection; the reason goes to stderr), the two output procedures (shown in a
// box, told by their result), and the process entry (shown, the status file left at
// "FAILURE", a non-zero exit); the window's Continue button catches too, since no error may
// escape into the window's event loop. Other catches add to an error and throw it on, or drop
// only a better guess.
class Error : public std::runtime_error {
public:
    static constexpr int kInvalidArgument = 5;
    static constexpr int kOverflow = 6;
    static constexpr int kOutOfMemory = 7;
    static constexpr int kOutOfRange = 9;
    static constexpr int kTypeMismatch = 13;
    static constexpr int kInvalidUseOfNull = 94;
    static constexpr int kDuplicateKey = 457;
    // Errors raised by a database backend carry this number and the provider's own text.
    static constexpr int kDatabase = -2147467259;
    // A parameter or field name that a database collection does not hold.
    static constexpr int kItemNotFound = 3265;
    // A file that cannot be opened, written or closed.
    static constexpr int kFileAccess = 75;

    Error(int number, std::string text) : std::runtime_error(text), number_(number) {}

    int Number() const noexcept { return number_; }
    std::string Text() const { return what(); }

private:
    int number_;
};

// The short name of an error kind ("Overflow", "Type mismatch", ...), for messages that name
// the kind of error besides its text.
std::string ErrorKindName(int number);

}  // namespace levelizer
