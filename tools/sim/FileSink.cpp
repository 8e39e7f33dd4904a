/*
 * Writes chunks through a QFile, either as bare bytes or each wrapped in a timed record. Open
 * picks the form and must come first, Write follows per chunk, and Finish comes last; all writing
 * goes through WriteBytes, which takes a short write as a failure.
 */
#include "FileSink.h"

#include <cstdio>

bool TFileSink::Open(const QString& Path, bool Timed) {
    const bool toStandardOutput = Path == QLatin1String("-");
    FPath = toStandardOutput ? QStringLiteral("standard output") : Path;
    FTimed = Timed;
    bool opened = false;
    if (toStandardOutput) {
        opened = FFile.open(stdout, QIODevice::WriteOnly);
    } else {
        FFile.setFileName(Path);
        opened = FFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!opened) {
        FError =
            QStringLiteral("cannot write ") + FPath + QStringLiteral(": ") + FFile.errorString();
        return false;
    }
    // The magic goes out once, ahead of the first record; a raw stream has no header.
    return !FTimed || WriteBytes(TTimedCapture::MAGIC.data(),
                                 static_cast<qint64>(TTimedCapture::MAGIC.size()));
}

bool TFileSink::Write(const TTimedCapture::TRecord& Chunk) {
    if (!FTimed) {
        return WriteBytes(reinterpret_cast<const char*>(Chunk.Bytes.data()),
                          static_cast<qint64>(Chunk.Bytes.size()));
    }
    // Cleared and reused, so each write holds exactly one record.
    FRecord.clear();
    TTimedCapture::AppendRecord(FRecord, Chunk.TimeUs, Chunk.Bytes.data(), Chunk.Bytes.size());
    return WriteBytes(FRecord.data(), static_cast<qint64>(FRecord.size()));
}

// QFile buffers writes, so a full disk may show only here.
bool TFileSink::Finish() {
    if (!FFile.flush()) {
        FError =
            QStringLiteral("cannot write ") + FPath + QStringLiteral(": ") + FFile.errorString();
        return false;
    }
    return true;
}

bool TFileSink::WriteBytes(const char* Data, qint64 Size) {
    if (FFile.write(Data, Size) != Size) {
        FError =
            QStringLiteral("cannot write ") + FPath + QStringLiteral(": ") + FFile.errorString();
        return false;
    }
    return true;
}
