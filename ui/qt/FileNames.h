// File names between the file system and Qt's strings. A Linux file name is
// a string of bytes; it need not be valid in the locale's encoding (a name
// copied from an old Windows medium is often Windows-1250 or CP852 bytes in
// a UTF-8 system). Qt's own conversion replaces such bytes with U+FFFD, and
// the file cannot be opened again by that name. Here every byte that is not
// part of a valid character is kept as a lone low surrogate U+DC80..U+DCFF,
// so that a name goes into the dialog and out to the check unchanged.
#pragma once

#include <QByteArray>
#include <QString>

namespace lorvik::qt {

// The bytes of a file name as a string for the dialog.
QString DecodeFileName(const QByteArray& name);

// The bytes of the file that a string of DecodeFileName (or a name typed by
// the user) names.
QByteArray EncodeFileName(const QString& name);

// The file that a file-open dialog of Qt gave back, as DecodeFileName names
// it. Qt's dialog shows a name that is not valid in the locale's encoding
// with U+FFFD in place of its odd bytes, and that name opens nothing; such a
// name is matched against the entries of its folder as Qt shows them. Empty
// when a name with U+FFFD matches no entry or more than one; any other name
// comes back as it is.
QString FindPickedFile(const QString& shown);

}  // namespace lorvik::qt
