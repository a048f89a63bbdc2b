// The floors and the alternative that levelizer is measured against, each on a generated
// hierarchy file: the source query alone, the output rows inserted alone, and the recursive
// CTE a user would write instead. Prints one JSON object per measurement.
#include <iomanip>
#include <iostream>

#include "common/Options.h"
#include "floors/Cte.h"
#include "floors/Measure.h"
#include "floors/Source.h"

namespace levelizer::bench {
namespace {

constexpr const char* kUsage =
    "usage: bench_floors read FILE          time the source query alone\n"
    "       bench_floors write FILE         time inserting the balanced rows alone\n"
    "       bench_floors limit FILE         time inserting the exact rows from one block\n"
    "       bench_floors cte FILE           time the recursive CTE INSERT ... SELECT\n"
    "       bench_floors compare FILE OTHER compare the output tables of two files\n"
    "       bench_floors sql                print the CTE statement\n"
    "options: --levels L (4) --no-descriptions --exclude-parents --input-table Src\n"
    "         --commit-every N (write: commit after every N rows instead of once)\n"
    "         --journal-off (limit: no journal, no syncing)\n"
    "         --program-batches (limit: commit in the program's batches, 5,000 rows doubling\n"
    "           up to 80,000)\n"
    "         --contexts (the file has a context column; not for cte)\n"
    "         --output-table Dst --key-width W (12; for sql only)\n";

// Writes one line of JSON. `what` goes in unescaped, so it must hold no quotes or backslashes. The
// precision means six significant digits for the seconds (1234.5678 prints as 1234.57); the
// integers print in full.
void Print(const char* what, const Measurement& m) {
    std::cout << std::setprecision(6) << "{\"measure\": \"" << what
              << "\", \"seconds\": " << m.seconds << ", \"rows\": " << m.rows
              << ", \"bytes\": " << m.bytes << "}\n";
}

// Reads the options, then picks the mode by its first word and the number of words. Returns 0 on
// success, 1 when compared tables differ and 2 after printing the usage.
int Run(int argc, char** argv) {
    Options options(argc, argv);
    Layout layout = ReadLayout(options);
    layout.contexts = options.flag("contexts");
    // Options are read whatever the mode, so --journal-off given with `read` changes nothing.
    const bool includeParents = !options.flag("exclude-parents");
    const long long commitEvery = options.number("commit-every", 0);
    const bool journalOff = options.flag("journal-off");
    const bool programBatches = options.flag("program-batches");
    options.finish();
    const auto& words = options.positional();
    // Without words the mode is empty, matches no branch and ends in the usage text.
    const std::string mode = words.empty() ? "" : words[0];
    if (mode == "read" && words.size() == 2) {
        Print("read", MeasureRead(words[1], layout));
    } else if (mode == "write" && words.size() == 2) {
        Print("write", MeasureWrite(words[1], layout, includeParents, commitEvery));
    } else if (mode == "limit" && words.size() == 2) {
        // The batched label wins when both switches are given, though both are still passed on to
        // the measurement.
        Print(programBatches ? "limit-batched"
              : journalOff   ? "limit-nojournal"
                             : "limit",
              MeasureLimit(words[1], layout, includeParents, journalOff, programBatches));
    } else if (mode == "cte" && words.size() == 2) {
        Print("cte", MeasureCte(words[1], layout, includeParents));
    } else if (mode == "compare" && words.size() == 3) {
        // A difference exits with 1, as an exception does in main; only the latter prints a line
        // starting with "bench_floors:".
        return CompareOutputs(words[1], words[2], layout) ? 0 : 1;
    } else if (mode == "sql" && words.size() == 1) {
        // No file is opened in this mode, so the underscores follow the --key-width option rather
        // than a declared column length: twelve of them for a width of 12.
        std::cout << CteInsertSql(layout, std::string(layout.keyWidth, '_'), includeParents)
                  << "\n";
    } else {
        std::cerr << kUsage;
        return 2;
    }
    return 0;
}

}  // namespace
}  // namespace levelizer::bench

// Turns exceptions from the options or a measurement into a message on stderr and status 1.
int main(int argc, char** argv) {
    try {
        return levelizer::bench::Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "bench_floors: " << e.what() << "\n";
        return 1;
    }
}
