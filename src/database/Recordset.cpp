/*
 * Reads a result forward through a backend reader, one row at a time. Open already fetches the
 * first row, MoveNext fetches each later one, and the two flags record whether there is a current
 * row. A Field holds no data of its own, just its recordset and a column index, so each call on it
 * goes to the reader that is open at that moment.
 */
#include "database/Recordset.h"

#include "database/Connection.h"
#include "platform/AsciiCase.h"
#include "platform/Error.h"

namespace levelizer::database {

const std::string& Field::Name() const {
    return owner_->Reader().Columns()[column_].name;
}
int Field::Type() const {
    return owner_->Reader().Columns()[column_].type;
}
long Field::DefinedSize() const {
    return owner_->Reader().Columns()[column_].definedSize;
}

std::optional<std::string_view> Field::Value() const {
    if (owner_->Bof() || owner_->Eof())
        throw Error(Error::kDatabase,
                    "the field " + Name() + " has no current row (beginning or end of rows)");
    return owner_->Reader().Value(column_);
}

void Recordset::Open(const std::string& source, Connection& connection) {
    if (reader_) throw Error(Error::kDatabase, "the recordset is already open");
    reader_ = connection.Backend().OpenReader(source);
    const bool hasRow = reader_->Fetch();
    bof_ = eof_ = !hasRow;
    movedPastFirst_ = false;
}

void Recordset::Close() {
    reader_.reset();
    bof_ = eof_ = true;
}

void Recordset::MoveFirst() {
    if (movedPastFirst_)
        throw Error(Error::kDatabase, "the reader cannot move back to its first row");
}

void Recordset::MoveNext() {
    // Close and an empty result also leave eof_ set, so this test stops a move on either before
    // the reader is touched.
    if (eof_) throw Error(Error::kDatabase, "the reader is already past its last row");
    movedPastFirst_ = true;
    bof_ = false;
    eof_ = !Reader().Fetch();
}

Field Recordset::Fields(std::string_view name) const {
    const auto& columns = Reader().Columns();
    // The first match wins where column names repeat, as they can in a join.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (EqualsIgnoringAsciiCase(columns[i].name, name)) return Field(this, i);
    throw Error(Error::kItemNotFound,
                "the result holds no column named '" + std::string(name) + "'");
}

std::size_t Recordset::FieldCount() const {
    return Reader().Columns().size();
}

BackendReader& Recordset::Reader() const {
    if (!reader_) throw Error(Error::kDatabase, "the recordset is not open");
    return *reader_;
}

}  // namespace levelizer::database
