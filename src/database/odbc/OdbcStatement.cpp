#include "database/odbc/OdbcStatement.h"

#include "database/odbc/OdbcText.h"
#include "database/odbc/OdbcTypes.h"
#include "platform/Error.h"

namespace levelizer::database {

OdbcStatement::OdbcStatement(std::shared_ptr<OdbcSession> session, const std::string& sql,
                             std::span<const Parameter> parameters)
    : statement_(std::move(session)), markers_(parameters.size()) {
    std::u16string text = Utf8ToUtf16(sql, "statement");
    statement_.Check(SQLPrepareW(statement_.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                 static_cast<SQLINTEGER>(text.size())),
                     "the ODBC driver could not prepare the statement");
    // Not every driver counts the markers; where one does, a mismatch is told now rather than
    // as a vaguer failure of the first row.
    SQLSMALLINT count = 0;
    if (SQL_SUCCEEDED(SQLNumParams(statement_.Get(), &count)) &&
        static_cast<std::size_t>(count) != parameters.size())
        throw Error(Error::kDatabase, "the statement has " + std::to_string(count) +
                                          " parameter markers but the command has " +
                                          std::to_string(parameters.size()) + " parameters");
    values_.resize(parameters.size());
    lengths_.resize(parameters.size());
}

void OdbcStatement::Execute(std::span<const Parameter> parameters) {
    statement_.Session().RequireConnected("run the statement");
    if (parameters.size() != markers_)
        throw Error(Error::kDatabase, "the command was prepared with " + std::to_string(markers_) +
                                          " parameters but now has " +
                                          std::to_string(parameters.size()));
    Bind(parameters);
    const SQLRETURN result = SQLExecute(statement_.Get());
    // SQL_NO_DATA: a statement that touched no row, which is no failure.
    if (result != SQL_NO_DATA)
        statement_.Check(result, "the ODBC driver could not run the statement");
    DiscardResults();
}

void OdbcStatement::Bind(std::span<const Parameter> parameters) {
    // The values may have changed length since the last row, and a text parameter without a
    // size takes its value's length, so every row binds afresh. Binding costs no round trip.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const Parameter& parameter = parameters[i];
        values_[i] =
            Utf8ToUtf16(parameter.Value, "value of the parameter '" + parameter.Name + "'");
        const ParameterBinding binding =
            BindingForParameter(parameter.Type, parameter.Size, values_[i], parameter.Name);
        lengths_[i] = static_cast<SQLLEN>(values_[i].size() * sizeof(char16_t));
        statement_.Check(
            SQLBindParameter(statement_.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                             SQL_C_WCHAR, binding.sqlType, binding.columnSize,
                             binding.decimalDigits, values_[i].data(),
                             lengths_[i] + static_cast<SQLLEN>(sizeof(char16_t)), &lengths_[i]),
            "the ODBC driver could not bind the parameter '" + parameter.Name + "'");
    }
}

void OdbcStatement::DiscardResults() {
    // A server reports some failures (a trigger's, a later statement's) with the results that
    // follow the first one; walking them makes every refusal reach the caller.
    for (;;) {
        const SQLRETURN result = SQLMoreResults(statement_.Get());
        if (result == SQL_NO_DATA) break;
        statement_.Check(result, "the ODBC driver reported a failure after the statement ran");
    }
    SQLFreeStmt(statement_.Get(), SQL_CLOSE);
}

}  // namespace levelizer::database
