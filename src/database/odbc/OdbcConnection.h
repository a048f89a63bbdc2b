#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "database/Backend.h"
#include "database/odbc/OdbcSession.h"
#include "database/odbc/OdbcStatement.h"

namespace levelizer::database {

// A connection to an ODBC data source, in autocommit: each statement is committed as it runs,
// and rows kept to be sent as one batch are committed together when they are sent.
class OdbcConnection : public BackendConnection {
public:
    explicit OdbcConnection(std::shared_ptr<OdbcSession> session) : session_(std::move(session)) {}
    ~OdbcConnection() override { session_->Disconnect(); }

    std::unique_ptr<BackendReader> OpenReader(const std::string& sql) override;
    std::unique_ptr<BackendStatement> Prepare(const std::string& sql,
                                              std::span<const Parameter> parameters) override;
    void Close() override { session_->Disconnect(); }

    // How many rows the statements prepared from now on keep to send together; 0 sends each
    // row at once.
    void SetBatchRows(std::size_t rows) { batchRows_ = rows; }

private:
    std::shared_ptr<OdbcSession> session_;
    std::size_t batchRows_ = kOdbcBatchRows;
};

// The names of the installed ODBC drivers, as the driver manager lists them.
std::vector<std::string> InstalledOdbcDrivers(SQLHENV environment);

}  // namespace levelizer::database
