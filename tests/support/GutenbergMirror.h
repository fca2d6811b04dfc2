#pragma once
// A small Project Gutenberg mirror on 127.0.0.1 for the catalogue tests. Its
// folder "/dirs/" holds a directory listing (ls-R) and a title index
// (GUTINDEX.ALL) in the layout the mirrors serve today, and three plain-text
// books under their numbered folders; "/oz/catalogue.txt" stands for the
// Australian catalogue. The listing and index lines are written for the tests
// in the shape of the real files, with titles of public-domain books. A path
// it does not hold answers 404 with a short HTML page, as web servers do.
#include <map>
#include <string>
#include <vector>

#include "support/TestServers.h"

class GutenbergMirror {
public:
    GutenbergMirror();

    // "http://127.0.0.1:<port>/dirs/" and ".../oz/".
    std::string Root() const { return server.url("/dirs/"); }
    std::string AustraliaRoot() const { return server.url("/oz/"); }
    // The paths asked for, in order.
    std::vector<std::string> Requested() const;

    // Path on the server ("/dirs/1/4/0/1404/1404.txt") to body; tests add their own.
    std::map<std::string, std::string> files;
    // Whole replies for paths that need more than a body (stalls, hang-ups); looked at first.
    std::map<std::string, HttpReply> replies;
    HttpTestServer server;

    static constexpr const char* kNotFoundPage =
        "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>\r\n";
};
