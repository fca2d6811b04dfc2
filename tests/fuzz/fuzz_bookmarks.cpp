// The bookmark file: loading whatever it holds and saving it keeps every
// bookmark; a second round writes the same file again.
#include "FuzzCommon.h"
#include "reader/mSharedBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mSharedBookmarks::ResetForTests();
    mSharedBookmarks::initialiseifnecessary();
    const std::string file = mSharedBookmarks::BookmarksFile();
    fuzz::WriteFile(file, fuzz::AsString(data, size));
    mSharedBookmarks::loadbookmarks();
    mSharedBookmarks::savebookmarks();
    const std::string saved = fuzz::ReadFile(file);
    mSharedBookmarks::ResetForTests();
    mSharedBookmarks::loadbookmarks();
    mSharedBookmarks::savebookmarks();
    fuzz::Check(fuzz::ReadFile(file) == saved, "load and save of the bookmarks lost or changed one");
    return 0;
}
