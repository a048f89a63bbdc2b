#pragma once

#include "database/odbc/OdbcApi.h"

#include <memory>
#include <optional>
#include <string>

#include "database/odbc/OdbcSession.h"

namespace levelizer::database {

// The column of a table that a result column of a prepared statement shows, as its driver
// names it: the table with its catalog and schema (empty where the database has none) and the
// column itself.
struct BaseColumn {
    std::string catalog;
    std::string schema;
    std::string table;
    std::string column;
};

// Nothing where the driver does not name the table or the column.
std::optional<BaseColumn> BaseColumnOf(SQLHSTMT described, SQLUSMALLINT column);

// The length that the database's catalog declares for a character column: the one its declared
// type text carries ("VARCHAR(256)", as the SQLite driver gives it), else the column size of
// the catalog's row (as psqlODBC and MariaDB give it; 0 where the declaration has none).
// Nothing where the catalog has no such column or cannot be asked. The names go to the
// driver's catalog function as its arguments, escaped where it reads them as patterns, never
// into the text of a statement.
std::optional<long> CatalogDeclaredLength(const std::shared_ptr<OdbcSession>& session,
                                          const BaseColumn& base);

}  // namespace levelizer::database
