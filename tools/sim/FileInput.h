#pragma once

#include "ByteInput.h"

// A file read as it is needed: a regular file, a FIFO, a device.
class TFileInput : public TByteInput {
public:
    TFileInput() = default;
    TFileInput(const TFileInput&) = delete;
    TFileInput& operator=(const TFileInput&) = delete;
    ~TFileInput() override;

    // False, with Error() set, when the file cannot be opened for reading.
    bool Open(const QString& Path);

    std::ptrdiff_t Read(std::uint8_t* Data, std::size_t Count) override;
    bool Rewind() override;

    // A regular file, which reads the same the second time.
    bool IsRegularFile() const { return FRegular; }
    // Whether Rewind can work: not for a pipe, a FIFO or a terminal.
    bool CanRewind() const;

private:
    void Failed(int Error);

    int FFd = -1;
    QString FPath;
    bool FRegular = false;
};
