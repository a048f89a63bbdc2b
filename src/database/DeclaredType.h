#pragma once

#include <string_view>

namespace levelizer::database {

struct FieldType {
    int type = 0;          // DataType code
    long definedSize = 0;  // characters (bytes for binary types); 0 where no length is declared
};

// The type code and defined size that a column's declared type stands for, as a SQL Server
// column of that declaration would report them: VARCHAR(30) is adVarChar with 30, CHAR(10)
// adChar with 10, TEXT adLongVarChar with no defined size, INTEGER adInteger. A declared
// length is kept whatever its size (a length above 32767 is the caller's business). A name
// this list does not know is typed by SQLite's own affinity rules (INT..., CHAR/CLOB/TEXT,
// BLOB, REAL/FLOA/DOUB, else numeric).
FieldType FieldTypeFromDeclaration(std::string_view declaredType);

}  // namespace levelizer::database
