#pragma once

// A request to end the program (a stop signal: a logout, kill, Ctrl+C) that ends it whatever is
// up. Every event loop running ends, a message box's own among them, and no box is shown
// after it; a stop that comes while the window is being created (a start-up box is up) ends
// the program before its event loop starts.
class TProgramStop {
public:
    TProgramStop() = default;
    // Lets boxes be shown again.
    ~TProgramStop();
    TProgramStop(const TProgramStop&) = delete;
    TProgramStop& operator=(const TProgramStop&) = delete;

    void Request();
    bool Requested() const { return FRequested; }

private:
    bool FRequested = false;
};
