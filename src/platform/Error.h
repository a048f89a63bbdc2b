#pragma once

#include <stdexcept>
#include <string>

namespace levelizer {

// The one error type of the program: a number that tells the kind of failure and a text that
// says what went wrong with what. Few places catch errors: the two output procedures, the run's
// own failure roads, and the process entry and the window's buttons, which show them.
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
