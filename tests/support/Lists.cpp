/*
 * Copies a collection's items and splits CR LF text into line vectors for the tests to compare.
 */
#include "Lists.h"

std::vector<std::string> Items(const rt::Collection<std::string>& collection)
{
    return {collection.begin(), collection.end()};
}

std::vector<std::string> CrLfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        // Skips both bytes of the pair; "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives
        // only "a", as the loop ends when start reaches the size.
        start = end + 2;
    }
    return lines;
}
