#pragma once

#include <string>

namespace kestrin {

// Overwrites the whole storage of `text` with zeros, in a way the compiler keeps, and empties
// it; its capacity stays, so that text put in it again needs no new storage.
void Wipe(std::string& text);

// Wipes the string it watches when it goes out of scope.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& text) : m_text(text) {}
    ~WipeOnExit() { Wipe(m_text); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& m_text;
};

// Reopens on /dev/null whichever of descriptors 0, 1 and 2 is closed, so that no file the
// program opens later takes one of those numbers and receives its messages. First thing in
// main(). False when one could not be reopened.
bool KeepStandardDescriptorsOpen();

// Ignores SIGXFSZ for the rest of the process, so that writing past the file-size limit
// fails with EFBIG, an ordinary write failure, instead of killing the process.
void IgnoreFileSizeSignal();

// For as long as any of them lives, the process holds a secret (a password, a key): it is not
// dumpable (no core file; other processes of the same user can neither read its memory through
// /proc nor attach to it). When the last one ends, the process is dumpable again as before.
// Any thread may make one.
class SecretHeld {
public:
    SecretHeld();
    ~SecretHeld();
    SecretHeld(const SecretHeld&) = delete;
    SecretHeld& operator=(const SecretHeld&) = delete;
};

}  // namespace kestrin
