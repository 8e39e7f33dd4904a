#pragma once

#include "ByteSink.h"

#include <QFile>
#include <QString>

// The byte stream written to a file (or standard output) at once: the raw
// bytes, or a timed capture with the time each piece would have been sent.
class TFileSink : public TByteSink {
public:
    // Path "-" is standard output. False, with Error set, when it cannot be written.
    bool Open(const QString& Path, bool Timed);

    bool Write(const TTimedCapture::TRecord& Chunk) override;
    bool Paced() const override { return false; }
    // False, with Error set, when the last bytes could not be written out.
    bool Finish();

private:
    bool WriteBytes(const char* Data, qint64 Size);

    QFile FFile;
    QString FPath;
    bool FTimed = false;
    std::string FRecord;
};
