#include "ProfileFile.h"

#include "FileReplacement.h"
#include "SmallFile.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>


namespace {

struct TLine {
    qsizetype Begin;
    qsizetype ContentEnd; // where "\n" or "\r\n" starts
    qsizetype End;        // past the line ending; ContentEnd for a last line that has none
};

std::vector<TLine> SplitLines(const QByteArray& Text) {
    std::vector<TLine> lines;
    qsizetype begin = 0;
    while (begin < Text.size()) {
        const qsizetype newline = Text.indexOf('\n', begin);
        if (newline < 0) {
            lines.push_back({begin, Text.size(), Text.size()});
            break;
        }
        const bool crlf = newline > begin && Text[newline - 1] == '\r';
        lines.push_back({begin, crlf ? newline - 1 : newline, newline + 1});
        begin = newline + 1;
    }
    return lines;
}

// Added lines end as the file's first line does, so a CRLF file stays CRLF.
QByteArray LineEnding(const QByteArray& Text) {
    const qsizetype newline = Text.indexOf('\n');
    return newline > 0 && Text[newline - 1] == '\r' ? QByteArrayLiteral("\r\n")
                                                    : QByteArrayLiteral("\n");
}

char AsciiLower(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool SameName(QByteArrayView A, QByteArrayView B) {
    return std::ranges::equal(A, B, {}, AsciiLower, AsciiLower);
}

class TLines {
public:
    explicit TLines(const QByteArray& Text) : FText(Text), FLines(SplitLines(Text)) {}

    const TLine& operator[](std::size_t Index) const { return FLines[Index]; }

    // The header and the end (one past its last line) of the first section named Section.
    std::optional<std::pair<std::size_t, std::size_t>> FindSection(QByteArrayView Section) const {
        for (std::size_t header = 0; header < FLines.size(); ++header) {
            const std::optional<QByteArrayView> name = SectionName(header);
            if (name && SameName(*name, Section)) {
                std::size_t end = header + 1;
                while (end < FLines.size() && !SectionName(end)) {
                    ++end;
                }
                return std::pair{header, end};
            }
        }
        return std::nullopt;
    }

    // The key of a "Key=Value" line; none for headers, comments and lines without "=".
    std::optional<QByteArrayView> KeyName(std::size_t Index) const {
        const QByteArrayView content = Content(Index);
        if (content.isEmpty() || content.front() == ';' || content.front() == '#' ||
            SectionName(Index)) {
            return std::nullopt;
        }
        const qsizetype equals = content.indexOf('=');
        if (equals <= 0) {
            return std::nullopt;
        }
        const QByteArrayView key = content.first(equals).trimmed();
        return key.isEmpty() ? std::nullopt : std::optional{key};
    }

    QByteArrayView Value(std::size_t Index) const {
        const QByteArrayView content = Content(Index);
        return content.sliced(content.indexOf('=') + 1).trimmed();
    }

private:
    QByteArrayView Content(std::size_t Index) const {
        const TLine& line = FLines[Index];
        return QByteArrayView(FText).sliced(line.Begin, line.ContentEnd - line.Begin).trimmed();
    }

    std::optional<QByteArrayView> SectionName(std::size_t Index) const {
        const QByteArrayView content = Content(Index);
        if (!content.startsWith('[')) {
            return std::nullopt;
        }
        const qsizetype close = content.indexOf(']');
        if (close < 0) {
            return std::nullopt;
        }
        return content.sliced(1, close - 1).trimmed();
    }

    const QByteArray& FText;
    std::vector<TLine> FLines;
};

bool HasLineBreak(QByteArrayView Text) {
    return Text.contains('\n') || Text.contains('\r');
}

// Names and a value that would read back as themselves from the line written: reading takes
// the blanks around each away.
bool IsWritable(QByteArrayView Section, QByteArrayView Key, QByteArrayView Value) {
    const bool sectionOk = !Section.isEmpty() && Section.trimmed() == Section &&
                           !Section.contains(']') && !HasLineBreak(Section);
    const bool keyOk = !Key.isEmpty() && Key.trimmed() == Key && !Key.contains('=') &&
                       !Key.startsWith('[') && !Key.startsWith(';') && !Key.startsWith('#') &&
                       !HasLineBreak(Key);
    const bool valueOk = Value.trimmed() == Value && !HasLineBreak(Value);
    return sectionOk && keyOk && valueOk;
}

} // namespace

TProfileFile::TProfileFile(QString FileName) : FFileName(std::move(FileName)) {}

bool TProfileFile::Load() {
    // Nothing there, links followed, is a file still to be made (a link to nothing included).
    TSmallFile::TResult file =
        TSmallFile::Read(QFile::encodeName(FFileName).toStdString(), TSmallFile::SettingsLimit);
    FText = QByteArray::fromStdString(file.Text);
    return file.Outcome != TSmallFile::TOutcome::Refused;
}

bool TProfileFile::Save() const {
    return ReplaceFile(FFileName, FText);
}

QByteArray TProfileFile::ReadString(const QByteArray& Section, const QByteArray& Key,
                                    const QByteArray& Default) const {
    const TLines lines(FText);
    if (const auto section = lines.FindSection(Section)) {
        for (std::size_t index = section->first + 1; index < section->second; ++index) {
            const std::optional<QByteArrayView> key = lines.KeyName(index);
            if (key && SameName(*key, Key)) {
                return lines.Value(index).toByteArray();
            }
        }
    }
    return Default;
}

bool TProfileFile::WriteString(const QByteArray& Section, const QByteArray& Key,
                               const QByteArray& Value) {
    if (!IsWritable(Section, Key, Value)) {
        return false;
    }
    const TLines lines(FText);
    const QByteArray ending = LineEnding(FText);
    const QByteArray entry = Key + '=' + Value;

    const auto section = lines.FindSection(Section);
    if (!section) {
        if (!FText.isEmpty() && !FText.endsWith('\n')) {
            FText += ending;
        }
        FText += '[' + Section + ']' + ending + entry + ending;
        return true;
    }

    std::size_t insertAfter = section->first;
    for (std::size_t index = section->first + 1; index < section->second; ++index) {
        const std::optional<QByteArrayView> key = lines.KeyName(index);
        if (!key) {
            continue;
        }
        if (SameName(*key, Key)) {
            FText.replace(lines[index].Begin, lines[index].ContentEnd - lines[index].Begin, entry);
            return true;
        }
        insertAfter = index;
    }
    // Blank lines and comments that close the section stay below the new key.
    const TLine& previous = lines[insertAfter];
    QByteArray added = entry + ending;
    if (previous.End == previous.ContentEnd) {
        added.prepend(ending); // the file's last line, which had no line ending
    }
    FText.insert(previous.End, added);
    return true;
}
