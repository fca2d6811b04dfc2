#pragma once
// What the stub reader answers where the reader would let the user choose a book.
namespace modDummy {

// "Loading is not supported in this version." with an OK button.
void ShowLoadNotSupported();

} // namespace modDummy
