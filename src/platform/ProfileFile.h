#pragma once

#include <QByteArray>
#include <QString>

// An INI file of single-byte text, read and edited the way the settings file has always been:
// "[Section]" lines and "Key=Value" lines, section names and keys matched without regard to the
// case of ASCII letters, blanks around names and values ignored on reading. Writing changes the
// one line of the key written, or adds lines; every other byte of the file stays as it was, so
// comments, other sections, unknown keys and line endings survive a hand-edited file.
//
// The file is loaded once, edited in memory and saved once, so that a caller writing several
// keys either replaces the whole file or leaves it as it was.
class TProfileFile {
public:
    explicit TProfileFile(QString FileName);

    // Reads the file. A file that does not exist reads as empty; false when something is there
    // that is not a settings file (a directory, a FIFO, a device or a socket in its place, a
    // file over TSmallFile::SettingsLimit, a loop of links) or the file cannot be read (no
    // permission, an I/O error). Nothing but a regular file is ever opened (TSmallFile).
    bool Load();
    // Replaces the file with the edited text, whole or not at all, creating it when needed; the
    // file keeps its identity (see ReplaceFile: a link is followed, mode, owner and group are
    // kept, a read-only file is refused). False on any failure, which leaves the old file whole.
    bool Save() const;

    // The value of Key in the first section named Section, blanks around it removed; Default when
    // the section or the key is absent.
    QByteArray ReadString(const QByteArray& Section, const QByteArray& Key,
                          const QByteArray& Default) const;
    // Sets Key in the first section named Section: its line becomes "Key=Value" where it stands
    // (keeping that line's ending), or the line is added after the section's last key, or the
    // section is added at the end of the file. Added lines end as the file's first line does
    // (LF for an empty file). False, with nothing changed, when a name or the value could not be
    // read back from an INI line (empty name, line break, "=" in a key, "]" in a section name,
    // blanks around a name or the value).
    bool WriteString(const QByteArray& Section, const QByteArray& Key, const QByteArray& Value);

private:
    QString FFileName;
    QByteArray FText;
};
