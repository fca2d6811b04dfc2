# The removals check refuses every object that imports a removal or a
# replacing rename, however its source spells the call, naming the object and
# the symbol, and passes objects whose look-alikes remove nothing (a member of
# our own named remove, the std::remove algorithm, QString::remove,
# QList::removeAll) and the object of platform/Removal.cpp itself. It compiles
# small objects with the suite's compiler under WORK, laid out as the build
# lays out the objects of the programs, writes their list, and runs
# cmake/CheckRemovals.cmake of SOURCE over them; beside them a small source
# tree holds calls of syscall and system for the check's reading of the text.
# Run as: cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DCXX=<compiler>
#   [-DLAUNCHER=<compiler launcher>] -DQT_HEADERS=<Qt's include folder> -DNM=<nm>
#   -P PlantedRemovals.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Planted.cmake)

set(failed FALSE)
macro(fail text)
  message("FAILED: ${text}")
  set(failed TRUE)
endmacro()

if(NOT LAUNCHER)
  set(LAUNCHER "")
endif()
file(REMOVE_RECURSE ${WORK})
set(build ${WORK}/build)
set(product_objects ${build}/CMakeFiles/q_reader.dir/reader)
set(removal_object ${build}/CMakeFiles/q_platform.dir/platform/Removal.cpp.o)

# Compiles text (a source) into the object ${product_objects}/<name>.cpp.o.
function(compile_object name text)
  set(source ${WORK}/sources/${name}.cpp)
  file(WRITE ${source} "${text}")
  file(MAKE_DIRECTORY ${product_objects})
  execute_process(COMMAND ${LAUNCHER} ${CXX} -std=c++20 -fPIC -I${QT_HEADERS} -I${QT_HEADERS}/QtCore
                          -c ${source} -o ${product_objects}/${name}.cpp.o
                  RESULT_VARIABLE code OUTPUT_VARIABLE errors ERROR_VARIABLE errors)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "Cannot compile the planted ${name}.cpp:\n${errors}")
  endif()
endfunction()

# Plants text as the object <name>.cpp.o of a program's library; the check
# must name it with each of the symbols listed after the text, and nothing else.
set(objects "")
set(expected "")
function(plant name text)
  compile_object(${name} "${text}")
  set(objects ${objects} ${product_objects}/${name}.cpp.o PARENT_SCOPE)
  foreach(symbol IN LISTS ARGN)
    list(APPEND expected "CMakeFiles/q_reader.dir/reader/${name}.cpp.o: imports ${symbol} outside platform/Removal.cpp")
  endforeach()
  set(expected ${expected} PARENT_SCOPE)
endfunction()

# --- the C library, one object per form: each imports the same few names ---

plant(unlink_call [=[
#include <unistd.h>
int Drop(const char* path) { return ::unlink(path); }
]=] unlink)
plant(unlink_macro [=[
#include <unistd.h>
#define discard ::unlink
int Drop(const char* path) { return discard(path); }
]=] unlink)
plant(unlink_pointer [=[
#include <unistd.h>
using Dropper = int (*)(const char*);
Dropper Chosen() { auto p = &::unlink; return p; }
]=] unlink)
plant(unlink_parenthesised [=[
#include <unistd.h>
int Drop(const char* path) { return (::unlink)(path); }
]=] unlink)
plant(unlink_split [=[
#include <unistd.h>
int Drop(const char* path)
{
    return ::
        unlink
        (path);
}
]=] unlink)
plant(unlinkat [=[
#include <fcntl.h>
#include <unistd.h>
int Drop(int folder, const char* name) { return ::unlinkat(folder, name, AT_REMOVEDIR); }
]=] unlinkat)
plant(rmdir [=[
#include <unistd.h>
int Drop(const char* path) { return rmdir(path); }
]=] rmdir)
plant(remove_global [=[
#include <cstdio>
int Drop(const char* path) { return ::remove(path); }
]=] remove)
plant(remove_std [=[
#include <cstdio>
int Drop(const char* path) { return std::remove(path); }
]=] remove)
plant(rename_std [=[
#include <cstdio>
int Move(const char* from, const char* to) { return std::rename(from, to); }
]=] rename)
plant(renameat [=[
#include <cstdio>
#include <fcntl.h>
int Move(const char* from, const char* to) { return ::renameat(AT_FDCWD, from, AT_FDCWD, to); }
]=] renameat)
plant(renameat2 [=[
#include <cstdio>
#include <fcntl.h>
int Move(const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); }
]=] renameat2)

# --- Qt and std::filesystem in one object, each form its own symbol, beside
# the look-alikes of Qt, which import names of their own --------------------

plant(qt_and_filesystem [=[
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <filesystem>
#include <string>
#include <system_error>

void ThroughQt(const QString& x, const QString& d, const QString& n)
{
    QFile f(x);
    f.remove();
    QDir dir(d);
    dir.remove(n);
    QFile::moveToTrash(x);
    f.moveToTrash();
    QDir(d).removeRecursively();
    QFile::remove(n);
    QFile::rename(x, n);
    f.rename(n);
    dir.rmdir(n);
    dir.rmpath(n);
    dir.rename(x, n);
}

namespace f = std::filesystem;

void ThroughFilesystem(const std::string& p, const std::string& q)
{
    f::remove(p);
    std::error_code error;
    std::filesystem::remove(p, error);
    std::filesystem::remove_all(p);
    f::remove_all(p, error);
    std::filesystem::rename(p, q);
    f::rename(p, q, error);
}

int LookAlikes(QString& text, QList<int>& list)
{
    text.remove(QLatin1Char('x'));
    text.remove(0, 1);
    return static_cast<int>(list.removeAll(4));
}
]=]
  "QFile::remove()"
  "QDir::remove(QString const&)"
  "QFile::moveToTrash(QString const&, QString*)"
  "QFile::moveToTrash()"
  "QDir::removeRecursively()"
  "QFile::remove(QString const&)"
  "QFile::rename(QString const&, QString const&)"
  "QFile::rename(QString const&)"
  "QDir::rmdir(QString const&) const"
  "QDir::rmpath(QString const&) const"
  "QDir::rename(QString const&, QString const&)"
  # As libstdc++ names them.
  "std::filesystem::remove(std::filesystem::__cxx11::path const&)"
  "std::filesystem::remove(std::filesystem::__cxx11::path const&, std::error_code&)"
  "std::filesystem::remove_all(std::filesystem::__cxx11::path const&)"
  "std::filesystem::remove_all(std::filesystem::__cxx11::path const&, std::error_code&)"
  "std::filesystem::rename(std::filesystem::__cxx11::path const&, std::filesystem::__cxx11::path const&)"
  "std::filesystem::rename(std::filesystem::__cxx11::path const&, std::filesystem::__cxx11::path const&, std::error_code&)")

# --- an object of look-alikes only: members and functions of our own named
# remove and rename (defined elsewhere, so imported), the std::remove algorithm

plant(lookalikes [=[
#include <algorithm>
#include <string>
#include <vector>

class Shelf {
public:
    bool remove(int entry);
    bool rename(int entry, const std::string& title);
};
bool remove(int entry);
namespace ours {
int rename(const char* from, const char* to);
}

int Tidy(Shelf& shelf, std::vector<int>& items)
{
    shelf.remove(1);
    shelf.rename(1, "title");
    items.erase(std::remove(items.begin(), items.end(), 3), items.end());
    return remove(2) + ours::rename("a", "b");
}
]=])
set(lookalikes_object ${product_objects}/lookalikes.cpp.o)

# The object of platform/Removal.cpp imports every form and is let through.
get_filename_component(folder ${removal_object} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${product_objects}/qt_and_filesystem.cpp.o ${removal_object})

# --- syscall and system in the sources --------------------------------------

set(calls
    "    syscall(SYS_unlink, path.c_str())<semicolon>"
    "    ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0)<semicolon>"
    "    std::system(\"rm -rf folder\")<semicolon>"
    "    if (system (command.c_str()) != 0) return<semicolon>")
set(call_names syscall syscall system system)
set(call_lookalikes
    "    locale = QLocale::system()<semicolon>"
    "    large = font->system() || ecosystem(1)<semicolon>"
    "    Log(\"system(rm) is refused\")<semicolon>"
    "    // syscall(SYS_unlink, path) is left to platform/Removal.cpp"
    "    x = 1<semicolon> /* never system(\"rm\") here */")

# Writes lines into file under root, with ";" for each "<semicolon>".
function(write_lines root file)
  list(JOIN ARGN "\n" text)
  string(REPLACE "<semicolon>" ";" text "${text}")
  file(WRITE ${root}/${file} "${text}\n")
endfunction()

# Runs the check over the objects of ARGN and the source tree root; its
# result and the lines it wrote come back.
function(run_check root result lines)
  list(JOIN ARGN "\n" listed)
  file(WRITE ${WORK}/objects.txt "${listed}\n")
  run_check_script(CheckRemovals.cmake ${root} code out
                   -DBUILD=${build} -DOBJECTS=${WORK}/objects.txt -DNM=${NM})
  set(${result} ${code} PARENT_SCOPE)
  set(${lines} "${out}" PARENT_SCOPE)
endfunction()

# Every planted form is refused by its object and symbol, every call of
# syscall and system by its file and line, an object the build did not make
# is named, and nothing else is refused. The lines of the check come back
# with "<semicolon>" for each ";", and so are the expected ones written.
set(root ${WORK}/planted)
make_tree(${root})
write_lines(${root} reader/Planted.cpp "// the lines below" ${calls} ${call_lookalikes})
set(number 1)
foreach(line name IN ZIP_LISTS calls call_names)
  math(EXPR number "${number} + 1")
  string(STRIP "${line}" shown)
  list(APPEND expected "reader/Planted.cpp:${number}: calls ${name} outside platform/Removal.cpp: ${shown}")
endforeach()
list(APPEND expected "CMakeFiles/q_reader.dir/reader/Missing.cpp.o: not built")
run_check(${root} code lines ${objects} ${removal_object} ${product_objects}/Missing.cpp.o)
if(code EQUAL 0)
  fail("the check passed planted removals")
endif()
foreach(line IN LISTS expected)
  if(NOT line IN_LIST lines)
    fail("not refused: ${line}")
  endif()
endforeach()
foreach(line IN LISTS lines)
  if(line MATCHES ": (imports .* outside|calls .* outside|not built)" AND NOT line IN_LIST expected)
    fail("refused what removes nothing: ${line}")
  endif()
endforeach()

# The object of platform/Removal.cpp, the look-alikes, and calls of syscall
# and system in platform/Removal.cpp, the tests and the benchmarks pass.
set(root ${WORK}/clean)
make_tree(${root})
write_lines(${root} platform/Removal.cpp ${calls})
write_lines(${root} reader/Planted.cpp ${call_lookalikes})
write_lines(${root} tests/reader/PlantedTest.cpp ${calls})
write_lines(${root} bench/Planted.cpp ${calls})
run_check(${root} code lines ${removal_object} ${lookalikes_object})
if(NOT code EQUAL 0)
  list(JOIN lines "\n" out)
  fail("the check refused objects whose removals are all in platform/Removal.cpp:\n${out}")
endif()

# A list that leaves nothing to read is no pass.
foreach(listed "" ${removal_object})
  run_check(${root} code lines ${listed})
  if(code EQUAL 0)
    fail("the check passed having read no object (listed: '${listed}')")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "The removals check let a removal through, or refused what removes nothing")
endif()
message("The removals check refuses every planted removal")
