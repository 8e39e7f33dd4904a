#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair for serial tests: the component opens the slave by its path
// while the test writes to the master. The test keeps a slave descriptor of its own to
// read the line settings and to see how many bytes wait in the slave's input queue.
class TPseudoTerminal {
public:
    TPseudoTerminal();
    ~TPseudoTerminal();

    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

    bool IsOpen() const { return FMaster >= 0; }
    QString Path() const { return FPath; }
    int Slave() const { return FSlave; }

    // Writes every byte to the master.
    bool Write(const QByteArray& Bytes);
    // Bytes waiting in the slave's input queue, not yet read by anyone.
    int Queued() const;
    // Waits, without running the event loop, until Count bytes wait in the slave's queue.
    bool WaitQueued(int Count) const;
    // The device vanishes for whoever holds the slave.
    void CloseMaster();

private:
    int FMaster = -1;
    int FSlave = -1;
    QString FPath;
};
