#pragma once

namespace levelizer::database {

// Data type codes of fields and parameters, numbered as ADO's DataTypeEnum whatever backend
// stands behind the connection, so that callers and stored settings see one vocabulary.
enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// The character types, fixed or variable, narrow or wide, of any length.
constexpr bool IsCharacterType(int type) {
    return type == adChar || type == adVarChar || type == adLongVarChar || type == adWChar ||
           type == adVarWChar || type == adLongVarWChar;
}

}  // namespace levelizer::database
