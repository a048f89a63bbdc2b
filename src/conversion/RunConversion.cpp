#include "conversion/RunConversion.h"

#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "conversion/HierarchyShape.h"
#include "conversion/ProblemReport.h"
#include "conversion/ReadSource.h"
#include "conversion/RunLog.h"
#include "conversion/RunProgress.h"
#include "conversion/RunState.h"
#include "conversion/RunSummary.h"
#include "conversion/StatusFiles.h"
#include "conversion/WriteBalancedRows.h"
#include "database/CountRows.h"
#include "database/OpenConnection.h"
#include "output/PrepareInsertCommand.h"
#include "output/RowValueLayout.h"
#include "platform/AsciiCase.h"
#include "platform/DiagnosticLine.h"
#include "platform/Error.h"
#include "platform/Interruption.h"
#include "platform/Terminal.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

// The busy pointer for as long as the run lasts, however it ends.
class BusyPointer {
public:
    BusyPointer() { CurrentUserInterface().SetBusy(true); }
    ~BusyPointer() { CurrentUserInterface().SetBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Where the table's own rules (a trigger that ignores the row, ON CONFLICT IGNORE, an INSTEAD
// OF trigger) kept fewer rows than were written, without refusing any; empty otherwise.
std::string RowsLeftOut(std::int64_t written, std::optional<std::int64_t> stored) {
    if (!stored || *stored >= written) return {};
    return "the database stored " + std::to_string(*stored) + " of the " + std::to_string(written) +
           " rows written; a trigger or a conflict rule of the " +
           "output table left the others out";
}

// The summary line, then the lines of the problem listing; the display ends the last line.
std::string WithListing(std::string summary, const std::string& listing) {
    if (listing.empty()) return summary;
    return summary + "\n" + listing.substr(0, listing.size() - 1);
}

// A failure the run met in one of its own steps (the insert command, a row), shown to whoever
// started it before the run says on stderr and in the log that it failed.
void ShowRunError(const std::string& text) {
    CurrentUserInterface().ShowMessage(text, "Levelizer", MessageIcon::Critical);
}

// The run's memory ran out: in which phase, and how far it had come, so that whoever reads it
// can tell a source too large for the machine from a fault.
Error OutOfMemory(std::string_view phase, std::int64_t records, std::int64_t of) {
    std::string text = "memory ran out while " + std::string(phase);
    if (records > 0 || phase != "setting up the run") {
        text += ", after " + std::to_string(records);
        if (of > 0) text += " of " + std::to_string(of);
        text += records == 1 && of == 0 ? " record" : " records";
    }
    return Error(Error::kOutOfMemory, text);
}

// Every failure the run reports itself (in the log, or in a box it has shown) is said on stderr
// as well: at a terminal it ends the progress line; elsewhere (a script, a console's log) it is
// a line of its own, so that whoever reads stderr learns why, not only the host's log.
void SayRunFailed(RunProgress& progress, std::string_view why) {
    const std::string line =
        DiagnosticLine(MessageKind::Error, "the run failed: " + std::string(why));
    if (progress.Shown()) {
        progress.Finish(line);
    } else {
        std::cerr << line << std::endl;
    }
}

// The log's own words say "file"; a person is told that it is the table, and what the host's
// log holds.
std::string EmptyTable(std::string_view inputTable, std::string_view logged) {
    return "the input table " + std::string(inputTable) + " holds no rows (logged as \"" +
           std::string(logged) + "\")";
}

}  // namespace

bool RunConversion(const RunSettings& settings) {
    return RunConversionWithReport(settings, {});
}

bool RunConversionWithReport(const RunSettings& settings, const ProblemReportRequest& problems) {
    ProblemReport problemReport(problems);
    RunProgress progress;
    const InterruptWatch interrupts;
    const BusyPointer busy;

    // From here until the very end the host reads the run as failed.
    // The log of an earlier run is emptied with it: its message belongs to no outcome of this run.
    const StatusFiles files(settings.StatusFile);
    files.MarkFailure();

    // Kept outside the steps, so that a lack of memory can still say where it came.
    std::string_view phase = "setting up the run";
    std::unique_ptr<RunState> state;
    std::int64_t recordsDone = 0;
    std::int64_t rowsWritten = 0;
    try {
        // The level count is checked here, before any database work.
        state = std::make_unique<RunState>(settings.LevelCount, settings.IncludeParents);
        // No key is looked up once the parents are linked, and the records never change again.
        state->keepKeys = false;

        phase = "connecting to the database";
        progress.Phase(phase);
        database::ConnectionOutcome opened = database::OpenConnection(
            settings.ServerName, settings.Database, settings.Trusted, settings.UserName,
            settings.Password, progress.Shown() ? &progress : nullptr);
        if (!opened.connection) {
            // The log says only that the connection failed; whoever reads stderr learns why.
            std::cerr << DiagnosticLine(MessageKind::Error, opened.failure) << std::endl;
            files.Log(kLogNoConnection);
            SayRunFailed(progress, kLogNoConnection);
            return false;
        }
        const std::unique_ptr<database::Connection> connection = std::move(opened.connection);
        StopIfInterrupted();

        phase = "reading the source";
        progress.Phase(phase);
        if (ReadSource(*state, *connection, settings) == SourceOutcome::EmptySource) {
            const std::string message = LogEmptySource(settings.InputTable);
            files.Log(message);
            SayRunFailed(progress, EmptyTable(settings.InputTable, message));
            return false;
        }
        StopIfInterrupted();

        phase = "preparing the insert command";
        progress.Phase(phase);
        const RunState& s = *state;
        const OutputLayout layout(settings.Columns(), s.fields, s.cells);
        InsertCommand insert = PrepareInsertCommand(*connection, settings.OutputTable, layout);
        std::unique_ptr<database::Command>& insertCommand = insert.command;
        if (!insertCommand) {
            ShowRunError(insert.failure);
            SayRunFailed(progress, "the insert command could not be prepared");
            return false;
        }

        // Only for a person watching: a table that already held rows will hold them twice over
        // after a second run of the same source. The host empties the table itself, and its
        // run does not pay for the count. A table that cannot be counted is no reason to stop.
        std::optional<std::int64_t> rowsBefore;
        if (progress.Shown()) {
            try {
                rowsBefore = database::CountRows(*connection, settings.OutputTable);
            } catch (const Error&) {
            }
        }

        phase = "writing rows";
        progress.Phase(phase);
        progress.SetRecordCount(s.records.Count());
        const RowValueLayout values(insert.plan, layout, insertCommand->Parameters().Count());
        // The command may keep rows and send them in batches, so a failure can belong to a record
        // written earlier: the row's tag is the record's position, and the log names the record
        // that failed.
        WriteCounts counts;
        const std::optional<RefusedRow> refused = [&] {
            try {
                return WriteBalancedRows(s, *insertCommand, values, progress, counts);
            } catch (...) {
                recordsDone = counts.recordsDone;
                rowsWritten = counts.rowsWritten;
                throw;
            }
        }();
        recordsDone = counts.recordsDone;
        rowsWritten = counts.rowsWritten;
        if (refused) {
            ShowRunError(refused->text);
            const auto& failed = s.records.Item(static_cast<std::int32_t>(refused->record));
            const std::string message =
                LogRecordNotInserted(NamesNoParent(s.twoPartKey, failed->Parent()),
                                     settings.ChildColumn, settings.ParentColumn);
            files.Log(message);
            SayRunFailed(progress, message);
            return false;
        }

        // Counted only for a person watching: the host's run does not pay for it.
        // The walks are measured once, for the summary and the problem listing alike.
        HierarchyShape shape;
        std::optional<WalkOutcomes> walks;
        if (progress.Shown())
            shape = MeasureHierarchyShape(*state, walks.emplace(MeasureWalks(*state)));
        problemReport.Collect(*state, walks ? &*walks : nullptr);
        walks.reset();
        const std::int64_t recordsRead = s.records.Count();
        // The table's owner asked for what its rules do, so the run still succeeds; but whoever
        // reads stderr learns that the table holds fewer rows than the run wrote.
        const std::string leftOut = RowsLeftOut(rowsWritten, insertCommand->RowsStored());

        // Let go of the hierarchy and the command before the connection that the command uses.
        state.reset();
        insertCommand.reset();
        connection->Close();

        files.Log(kLogSuccess);
        files.MarkSuccess();
        problemReport.WriteCsv(
            {files.StatusPath(), files.LogPath(),
             EqualsIgnoringAsciiCase(settings.ServerName, "sqlite") ? settings.Database : ""});
        progress.Finish(WithListing(
            RunSummaryText({recordsRead, rowsWritten, leftOut, shape, rowsBefore,
                            TerminalColumns(stderr).value_or(80), TerminalShowsUtf8(stderr)}),
            problemReport.Listing()));
        if (!leftOut.empty())
            std::cerr << DiagnosticLine(MessageKind::Warning, leftOut) << std::endl;
        return true;
    } catch (const RunInterrupted&) {
        // The hierarchy, the command and the connection are gone by now: every row written
        // was sent and committed on the way out.
        state.reset();
        const std::string message = DiagnosticLine(
            MessageKind::Error, "interrupted: " + CountOf(rowsWritten, "row was", "rows were") +
                                    " written and kept; the status file says FAILURE");
        if (progress.Shown())
            progress.Finish(message);
        else
            std::cerr << message << std::endl;
        throw;
    } catch (const std::bad_alloc&) {
        // Counted before the hierarchy lets go of its memory, which the message then needs.
        const std::int64_t recordsRead = state ? state->records.Count() : 0;
        state.reset();
        throw OutOfMemory(phase, recordsDone > 0 ? recordsDone : recordsRead,
                          recordsDone > 0 ? recordsRead : 0);
    }
}

}  // namespace levelizer
