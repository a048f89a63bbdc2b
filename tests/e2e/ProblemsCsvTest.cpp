// The list of problem records that a person asks for through LEVELIZER_PROBLEMS_CSV, written by
// the real binary beside a run that the host would see exactly as without it.

#include <gtest/gtest.h>

#include <string>

#include "BinaryRun.h"

namespace levelizer::e2e {
namespace {

class ProblemsCsv : public BinaryRun {
protected:
    ProblemsCsv() {
        Exec("CREATE TABLE Src (Code VARCHAR(30), ParentCode VARCHAR(30))");
        // TOP's tree; two branches under parents that have no row (one of them two records
        // deep); a loop of two with a record under it, and a loop of three; a key that needs
        // quoting in CSV.
        Exec(
            "INSERT INTO Src VALUES ('TOP', NULL), ('A', 'TOP'), ('B', 'A'),"
            " ('L1', 'LOST'), ('L2', 'L1'), ('M1', 'GONE, \"old\"'),"
            " ('P', 'Q'), ('Q', 'P'), ('R', 'P'),"
            " ('X', 'Y'), ('Y', 'Z'), ('Z', 'X')");
        Exec(OutputTable(3));
    }
    ProcessOutcome RunWithCsv(const std::string& csvPath) {
        ProcessStart start = Start({{"/n", "True"}});
        start.environment["LEVELIZER_PROBLEMS_CSV"] = csvPath;
        BackgroundProcess process(start);
        return Finish(process);
    }
};

TEST_F(ProblemsCsv, AllProblemRecordsBesideAnUnchangedRun) {
    const ProcessOutcome outcome = RunWithCsv("problems.csv");
    ExpectSuccess(outcome);
    // Away from a terminal a successful run still prints nothing.
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Count(), 12);
    EXPECT_EQ(ReadFileBytes(Folder() + "/problems.csv"),
              "Kind,Context,Key,ParentKey,RecordsAffected,Path\r\n"
              "missing parent,,LOST,,2,\r\n"
              "missing parent,,\"GONE, \"\"old\"\"\",,1,\r\n"
              "loop,,P,Q,3,P > Q > P\r\n"
              "loop,,Q,P,3,Q > P > Q\r\n"
              "loop,,X,Y,3,X > Y > Z > X\r\n"
              "loop,,Y,Z,3,Y > Z > X > Y\r\n"
              "loop,,Z,X,3,Z > X > Y > Z\r\n"
              "loop,,R,P,1,P > Q > P\r\n");
}

TEST_F(ProblemsCsv, APathThatCannotTakeItIsSaidOnStderrAndTheRunStands) {
    for (const char* path : {"TRVL42.txt", "TRVL42.log", "hierarchy.db", "missing/problems.csv"}) {
        SCOPED_TRACE(path);
        Exec("DELETE FROM Dst");
        const ProcessOutcome outcome = RunWithCsv(path);
        BinaryRun::ExpectSuccess(outcome);
        EXPECT_EQ(
            outcome.err.rfind(std::string("Levelizer: warning: the list of problems could not be "
                                          "written to ") +
                                  path + ": ",
                              0),
            0u)
            << outcome.err;
        EXPECT_EQ(IntegrityCheck(), "ok");
        EXPECT_EQ(Count(), 12);
    }
}

}  // namespace
}  // namespace levelizer::e2e
