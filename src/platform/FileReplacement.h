#pragma once

#include <QByteArray>
#include <QString>

// Replaces the whole contents of the file Path, so that a reader sees either the old file or
// the new one, never a part: the new text goes to a temporary file beside the old one, which
// is then renamed over it. The file keeps what makes it the user's file:
// - a symbolic link in its place is followed (links to links too) and its target written,
//   the link itself staying as it was; a link to nothing creates its target;
// - the old file's mode, owner and group are carried over to the new one; a new file gets
//   the mode the umask leaves of 0666.
// Refused, with nothing touched, when the target is not a regular file, when its mode grants
// no write permission to anyone (a file made read-only, for root too), when the user may not
// write it, and when its owner and group cannot be carried over. False on any failure.
bool ReplaceFile(const QString& Path, const QByteArray& Contents);
