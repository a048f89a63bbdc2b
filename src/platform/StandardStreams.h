#pragma once

namespace levelizer {

// Makes the standard streams safe to use before the program opens anything:
// - a stream that was closed when the process started is opened on the null device, so that
//   no file the program opens later (a log, a database) takes its number and receives what is
//   meant for the console;
// - a console or pipe that cannot be written any more (its reader has gone) makes a write fail
//   instead of ending the process, so a failed message can neither stop a run nor leave an
//   earlier run's outcome standing.
void SecureStandardStreams() noexcept;

}  // namespace levelizer
