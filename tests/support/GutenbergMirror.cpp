/*
 * Fills the test mirror's file map with a listing, a title index, a catalogue page and three
 * generated books, then answers each request from them. The handler looks first in replies, so a
 * test can replace any path wholesale, then in files, and otherwise sends the not-found page with
 * status 404. The handler reads both maps at request time, so tests may add entries after
 * construction. Requested reads the targets the server recorded, in arrival order.
 */
#include "support/GutenbergMirror.h"

namespace {

const char* const kListing = ".:\n"
                             "GUTINDEX.ALL\n"
                             "ls-R\n"
                             "\n"
                             "./0/1:\n"
                             "1.txt\n"
                             "\n"
                             "./1/11:\n"
                             "11-0.txt\n"
                             "11-h\n"
                             "\n"
                             "./1/4/0/1404:\n"
                             "1404.txt\n"
                             "1404-h.zip\n"
                             "\n";

// The last line looks like an entry but follows the end marker, so the index lists three books;
// each entry's title may run onto an indented second line.
const char* const kIndex =
    "GUTINDEX.ALL\n"
    "<===LISTINGS===>\n"
    "\n"
    "TITLE and AUTHOR                                                     EBOOK NO.\n"
    "\n"
    "The Federalist Papers, by Alexander Hamilton, John Jay and James Madison  1404\n"
    "\n"
    "Alice's Adventures in Wonderland, by Lewis Carroll                       11\n"
    " [Illustrator: John Tenniel]\n"
    "\n"
    "The Declaration of Independence of the United States of America,      1\n"
    " by Thomas Jefferson\n"
    "\n"
    "<==End of GUTINDEX.ALL==>\n"
    "Appendix line that is no entry                                          2\n";

// The real page is far longer than the 5000 bytes under which a page that
// closes its HTML counts as an error page; this short one leaves the tag out.
const char* const kAustralia = "<pre>\r\n"
                               "ebooks01,0100011,txt,A Sample Australian Title, by A. Writer\r\n"
                               "</pre>\r\n";

// Book("X", 2) gives "X", a blank line, then paragraphs 1 and 2, each followed by a blank line,
// all with CRLF endings.
std::string Book(const std::string& title, int paragraphs)
{
    std::string text = title + "\r\n\r\n";
    for (int i = 1; i <= paragraphs; ++i)
        text += "Paragraph " + std::to_string(i) + " of " + title +
                " holds enough words to fill a line or two of the page.\r\n\r\n";
    return text;
}

} // namespace

GutenbergMirror::GutenbergMirror()
    : files{{"/dirs/ls-R", kListing},
            {"/dirs/GUTINDEX.ALL", kIndex},
            {"/oz/catalogue.txt", kAustralia},
            {"/dirs/0/1/1.txt", Book("The Declaration of Independence", 20)},
            {"/dirs/1/11/11-0.txt", Book("Alice's Adventures in Wonderland", 60)},
            {"/dirs/1/4/0/1404/1404.txt", Book("The Federalist Papers", 80)}},
      server([this](const HttpRequest& request) {
          // A scripted reply wins even over a path that files also holds.
          if (const auto reply = replies.find(request.target); reply != replies.end())
              return reply->second;
          const auto found = files.find(request.target);
          if (found != files.end())
              return Body(found->second);
          // The not-found page is given as a body and then its status and reason are set to 404
          // Not Found.
          HttpReply reply = Body(kNotFoundPage);
          reply.status = 404;
          reply.reason = "Not Found";
          return reply;
      })
{
}

std::vector<std::string> GutenbergMirror::Requested() const
{
    std::vector<std::string> paths;
    for (const HttpRequest& r : server.requests)
        paths.push_back(r.target);
    return paths;
}
