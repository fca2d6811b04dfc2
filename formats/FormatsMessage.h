#pragma once
// The message boxes that the book loaders and the HTML service show (a library
// missing, a file the reader cannot take). One seam for all of them: the real
// box when a screen is there, a recorder in tests.
#include <functional>
#include <string>

namespace formats {

using MessageSink = std::function<void(const std::string& message)>;

// Shows the message in a box with an OK button and waits for it.
void ShowMessage(const std::string& message);
// Replaces the box (tests); an empty sink puts the real one back.
void SetMessageSink(MessageSink sink);

} // namespace formats
