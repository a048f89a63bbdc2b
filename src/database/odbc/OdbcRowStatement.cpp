#include "database/odbc/OdbcRowStatement.h"

#include <cstring>

#include "database/DataType.h"
#include "database/NullValue.h"
#include "database/StatementTable.h"
#include "database/odbc/OdbcAlteredValue.h"
#include "database/odbc/OdbcRowCount.h"
#include "database/odbc/OdbcText.h"
#include "database/odbc/OdbcTransaction.h"
#include "database/odbc/OdbcTypes.h"
#include "platform/Error.h"
#include "platform/TextConversions.h"

namespace levelizer::database {

namespace {

// The scale a decimal value shows, from its bytes as bound.
SQLSMALLINT ScaleOf(int type, std::string_view value, TextForm form) {
    if (type != adDecimal && type != adNumeric) return 0;
    if (form == TextForm::kUtf8) return DecimalScaleOf(value);
    std::u16string units(value.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), value.data(), units.size() * sizeof(char16_t));
    return DecimalScaleOf(units);
}

// The table a statement writes, quoted, as the texts of its waits name it.
std::string QuotedTable(const StatementTableName& table) {
    return table.plain.empty() ? "the table" : Quoted(table.plain);
}

bool ConnectionHasTransactions(SQLHDBC connection) {
    SQLUSMALLINT capable = SQL_TC_NONE;
    return SQL_SUCCEEDED(
               SQLGetInfoW(connection, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)) &&
           capable != SQL_TC_NONE;
}

// Ends the transaction a row was sent in and returns to autocommit, each failure thrown with
// the driver's words; a commit that fails rolls the row back first.
void EndRowTransaction(OdbcTransaction& transaction, bool commit, OdbcSession& session) {
    const SQLHDBC connection = session.Connection();
    const SecretMask& mask = session.Mask();
    if (commit && !transaction.Commit()) {
        Error error =
            OdbcError("the ODBC driver could not commit the row", SQL_HANDLE_DBC, connection, mask);
        EndRowTransaction(transaction, false, session);
        throw error;
    }
    if (!commit && !transaction.RollBack())
        ThrowOdbcError("the ODBC driver could not roll back a row", SQL_HANDLE_DBC, connection,
                       mask);
    if (!transaction.ReturnToAutocommit())
        ThrowOdbcError("the ODBC driver could not return to autocommit after a row", SQL_HANDLE_DBC,
                       connection, mask);
}

}  // namespace

OdbcRowStatement::OdbcRowStatement(std::shared_ptr<OdbcSession> session, const std::string& sql,
                                   std::size_t markers)
    : session_(session), statement_(session) {
    statement_.SetTable(StatementTable(sql));
    const auto watch = session_->Watch(
        WaitKind::kWrite, "preparing the statement for " + QuotedTable(statement_.Table()));
    session_->ApplyQueryTimeout(statement_.Get(), WaitKind::kWrite);
    std::u16string text = Utf8ToUtf16(session_->SqlText(sql), "statement");
    statement_.Check(SQLPrepareW(statement_.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                 static_cast<SQLINTEGER>(text.size())),
                     "the ODBC driver could not prepare the statement");
    CheckPreparedStatement();
    // Not every driver counts the markers; where one does, a mismatch is told now rather than
    // as a vaguer failure of the first row.
    SQLSMALLINT count = 0;
    if (SQL_SUCCEEDED(SQLNumParams(statement_.Get(), &count)) &&
        static_cast<std::size_t>(count) != markers)
        throw Error(Error::kDatabase, "the statement has " + std::to_string(count) +
                                          " parameter markers but the command has " +
                                          std::to_string(markers) + " parameters");
    values_.resize(markers);
    nulls_.resize(markers);
    lengths_.resize(markers);
    transactions_ = ConnectionHasTransactions(session_->Connection());
}

void OdbcRowStatement::CheckPreparedStatement() const {
    // Some drivers (psqlODBC, Microsoft's) only note the text at SQLPrepare and have the server
    // look at it when the statement runs, so a missing table or column would be found only at
    // the first row. Asking for the result's shape makes them have it parsed now. Only a
    // refusal of the statement itself (SQLSTATE class 42: syntax or access rule) counts; a
    // driver that cannot describe a statement before it runs is no failure.
    SQLSMALLINT columns = 0;
    const SQLRETURN result = SQLNumResultCols(statement_.Get(), &columns);
    if (SQL_SUCCEEDED(result)) return;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const bool refused = SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, statement_.Get(), 1, state,
                                                      &native, nullptr, 0, &length)) &&
                         state[0] == u'4' && state[1] == u'2';
    // A lock held past the limit would hold the first batch up just as long again.
    if (refused || session_->EndsTheRun(SQL_HANDLE_STMT, statement_.Get()))
        statement_.Check(result, "the database refused the statement");
}

std::optional<std::int64_t> OdbcRowStatement::Run(std::span<const Parameter> parameters,
                                                  std::span<const std::string_view> values,
                                                  std::optional<std::int64_t> row) {
    Convert(parameters, values);
    const auto watch = session_->Watch(
        WaitKind::kWrite, row ? "writing the row of record " + std::to_string(*row)
                              : "running the statement for " + QuotedTable(statement_.Table()));
    return BindAndRun(parameters);
}

std::optional<std::int64_t> OdbcRowStatement::RunKept(const OdbcBatch& batch, std::size_t row) {
    const std::span<const Parameter> layout = batch.Layout();
    for (std::size_t column = 0; column < layout.size(); ++column) {
        const std::string_view value = batch.Value(column, row);
        values_[column].assign(value);
        nulls_[column] = IsNullValue(value);
    }
    return BindAndRun(layout);
}

void OdbcRowStatement::Convert(std::span<const Parameter> parameters,
                               std::span<const std::string_view> values) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        values_[i].clear();
        nulls_[i] = IsNullValue(values[i]);
        const TextForm form = ParameterForm(parameters[i].Type, session_->TextValues());
        if (const std::size_t bad = AppendForDriver(values[i], form, values_[i], scratch_);
            bad != kValidUtf8)
            ThrowNotUtf8("value of the parameter '" + parameters[i].Name + "'", bad);
    }
}

std::optional<std::int64_t> OdbcRowStatement::BindAndRun(std::span<const Parameter> layout) {
    // The values may have changed length since the last row, and a text parameter without a
    // size takes its value's length, so every row binds afresh. Binding costs no round trip.
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const Parameter& parameter = layout[i];
        const TextForm form = ParameterForm(parameter.Type, session_->TextValues());
        std::string& value = values_[i];
        const ParameterBinding binding =
            BindingForParameter(parameter.Type, parameter.Size, value.size() / UnitBytes(form),
                                ScaleOf(parameter.Type, value, form), parameter.Name);
        const auto bytes = static_cast<SQLLEN>(value.size());
        lengths_[i] = nulls_[i] ? SQL_NULL_DATA : bytes;
        // A terminator behind the value, for drivers that look for one: a std::string keeps
        // one zero byte there, and a UTF-16 value gets a second.
        if (form == TextForm::kUtf16) value.push_back('\0');
        statement_.Check(
            SQLBindParameter(statement_.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                             CTypeOf(form), binding.sqlType, binding.columnSize,
                             binding.decimalDigits, values_[i].data(),
                             bytes + static_cast<SQLLEN>(UnitBytes(form)), &lengths_[i]),
            "the ODBC driver could not bind the parameter '" + parameter.Name + "'");
    }
    // Without a transaction the row is refused all the same, but stays written as the database
    // changed it.
    OdbcTransaction transaction(session_->Connection(), transactions_);
    const bool held = transaction.Held();
    std::optional<std::int64_t> stored = 0;
    std::optional<std::string> altered;
    try {
        const SQLRETURN result = SQLExecute(statement_.Get());
        // Read before any other call on the handle, which would clear them.
        if (result == SQL_SUCCESS_WITH_INFO)
            altered = AlteredValueInDiagnostics(SQL_HANDLE_STMT, statement_.Get());
        // SQL_NO_DATA: a statement that touched no row, which is no failure.
        if (result != SQL_NO_DATA) {
            statement_.Check(result, "the ODBC driver could not run the statement");
            AddRowCount(stored, statement_.Get());
        }
        DiscardResults(stored);
        if (!altered && session_->ListsWarningsApart())
            altered = AlteredValueInServerWarnings(session_);
    } catch (...) {
        // The row's own failure is the one to report, unless its transaction cannot be ended.
        if (held) EndRowTransaction(transaction, false, *session_);
        throw;
    }
    if (held) EndRowTransaction(transaction, !altered, *session_);
    if (altered)
        throw Error(Error::kDatabase,
                    "the database changed a value of the row instead of refusing it: " +
                        session_->Mask().Apply(*altered) +
                        (held ? ""
                              : " (the row stays written as changed: the connection could not "
                                "hold it in a transaction)"));
    return stored;
}

void OdbcRowStatement::DiscardResults(std::optional<std::int64_t>& stored) {
    // A server reports some failures (a trigger's, a later statement's) with the results that
    // follow the first one; walking them makes every refusal reach the caller. A driver that
    // counts the rows of each parameter set apart gives each count as a result of its own.
    for (;;) {
        const SQLRETURN result = SQLMoreResults(statement_.Get());
        if (result == SQL_NO_DATA) break;
        statement_.Check(result, "the ODBC driver reported a failure after the statement ran");
        AddRowCount(stored, statement_.Get());
    }
    SQLFreeStmt(statement_.Get(), SQL_CLOSE);
}

}  // namespace levelizer::database
