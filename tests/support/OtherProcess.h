#pragma once
// Another program, as a second reader on the same data folder would be: a
// forked process that runs body and ends, successful when body answers true.
// The two talk through a socket pair: the body tells the test when it reached a
// point (Tell) and waits there until the test lets it go on (AwaitGo); the
// test waits for that word (AwaitTold) and lets it go on (Go). The body runs
// no test assertions; it answers false instead.
#include <sys/types.h>

#include <functional>

class OtherProcess {
public:
    explicit OtherProcess(const std::function<bool(OtherProcess&)>& body);
    // Lets the process go on (should it still wait) and waits for its end.
    ~OtherProcess();
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // In the other process.
    void Tell();
    void AwaitGo();

    // In the test. AwaitTold answers false when the process ended instead.
    bool AwaitTold();
    void Go();
    // Waits for the end: true when the body answered true.
    bool Succeeded();

private:
    pid_t pid_ = -1;
    int test_ = -1;    // the test's end
    int process_ = -1; // the other process's end
    int status_ = -1;
};
