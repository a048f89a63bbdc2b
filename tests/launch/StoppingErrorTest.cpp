#include "launch/StoppingError.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/Error.h"
#include "platform/InternalFault.h"
#include "platform/RecordingUserInterface.h"

namespace levelizer {
namespace {

// Each kind of failure that reaches the process entry is told as what it is: the program's own
// errors with their host number, a fault of the program without one.
TEST(ReportCurrentError, SaysEachKindOfFailureAsWhatItIs) {
    struct Case {
        std::function<void()> fail;
        const char* text;
    } cases[] = {
        {[] { throw Error(Error::kOutOfRange, "the column setting 'x' has no second part"); },
         "Run-time error 9 (Subscript out of range): the column setting 'x' has no second part"},
        {[] { throw std::bad_alloc(); }, "Run-time error 7 (Out of memory): memory ran out"},
        {[] { throw InternalFault("the block of rows is full"); },
         "Internal fault of the program: the block of rows is full"},
        {[] { throw std::runtime_error("odd"); }, "Unexpected error: odd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedRecordingUserInterface ui;
        try {
            c.fail();
        } catch (...) {
            ReportCurrentError();
        }
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, c.text);
        EXPECT_EQ(ui->messages[0].caption, "Levelizer");
        EXPECT_EQ(ui->messages[0].icon, MessageIcon::Critical);
    }
}

}  // namespace
}  // namespace levelizer
