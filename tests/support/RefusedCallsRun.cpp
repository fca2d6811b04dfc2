/*
 * Runs step in a forked OtherProcess with the given system calls refused, and returns the text
 * step produced there. The text comes back through an unnamed temporary file: the child writes it
 * with pwrite at offset 0, and once the child is done the parent reads it back with pread.
 */
#include "support/RefusedCallsRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "support/OtherProcess.h"

std::optional<std::string> TextWithCallsRefused(const std::vector<RefusedCall>& calls,
                                                const std::function<std::string()>& step)
{
    // tmpfile's file has no name and is removed at fclose; only its descriptor connects the two
    // processes.
    std::FILE* told = std::tmpfile();
    if (!told)
        return std::nullopt;
    const int fd = ::fileno(told);
    bool succeeded = false;
    {
        OtherProcess other([&](OtherProcess&) {
            if (!RefuseSystemCalls(calls))
                return false;
            const std::string text = step();
            // The child counts as succeeded only when every byte of the text went out in this one
            // write.
            return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
        });
        succeeded = other.Succeeded();
    }
    std::optional<std::string> text;
    if (succeeded) {
        text.emplace();
        char block[4096];
        ssize_t got = 0;
        // Reads in 4096-byte blocks from offset 0 until pread returns 0 or an error. An empty step
        // text therefore yields an empty string, not none.
        for (off_t at = 0; (got = ::pread(fd, block, sizeof block, at)) > 0; at += got)
            text->append(block, static_cast<size_t>(got));
    }
    std::fclose(told);
    return text;
}
