# The removals check catches every form of a removal or replacing rename
# planted outside platform/Removal.cpp, by file and line, and lets a tree
# pass whose only such calls are in that module, beside look-alikes that
# remove no file (a container's remove, QString::remove, the words in a
# comment or a message). It builds two small source trees under WORK and
# runs cmake/CheckRemovals.cmake of SOURCE over each.
# Run as: cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -P PlantedRemovals.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Planted.cmake)

set(removals
    "    ::unlink(path.c_str())<semicolon>"
    "    unlink(path.c_str())<semicolon>"
    "    ::unlinkat(dir, name.c_str(), 0)<semicolon>"
    "    ::rmdir(folder.c_str())<semicolon>"
    "    std::remove(path.c_str())<semicolon>"
    "    if (remove(path.c_str()) != 0) return<semicolon>"
    "    ::rename(from.c_str(), to.c_str())<semicolon>"
    "    std::rename(from.c_str(), to.c_str())<semicolon>"
    "    ::renameat(AT_FDCWD, from, AT_FDCWD, to)<semicolon>"
    "    ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE)<semicolon>"
    "    QFile::remove(name)<semicolon>"
    "    QFile::rename(from, to)<semicolon>"
    "    QDir::remove(name)<semicolon>"
    "    QDir().rmdir(name)<semicolon>"
    "    QDir(folder).removeRecursively()<semicolon>"
    "    QFile(QString::fromStdString(path)).remove()<semicolon>"
    "    std::filesystem::remove(path)<semicolon>"
    "    std::filesystem::remove_all(path)<semicolon>"
    "    std::filesystem::rename(from, to)<semicolon>"
    "    fs::remove_all(path)<semicolon>"
    "    QFile::moveToTrash(name)<semicolon>")
set(lookalikes
    "    list.remove(x)<semicolon>"
    "    items->remove(1)<semicolon>"
    "    text = QString::fromStdString(s).remove(QLatin1Char('x'))<semicolon>"
    "    view.remove_prefix(2)<semicolon>"
    "    std::erase(text, 'x')<semicolon>"
    "    Curl().multi_remove_handle(multi, easy)<semicolon>"
    "    rt::RemoveUnheld(folder, ours)<semicolon>"
    "    Log(\"Cannot rename (the target is taken) or remove(it)\")<semicolon>"
    "    // unlink(path) is left to platform/Removal.cpp"
    "    x = 1<semicolon> /* never ::rename(a, b) here */"
    "    using value_type = std::remove_const_t<V><semicolon>")

# Writes lines into file under root, with ";" for each "<semicolon>".
function(write_lines root file)
  list(JOIN ARGN "\n" text)
  string(REPLACE "<semicolon>" ";" text "${text}")
  file(WRITE ${root}/${file} "${text}\n")
endfunction()

# Runs the check over root; result and the lines it wrote come back.
function(run_check root result lines)
  run_check_script(CheckRemovals.cmake ${root} code out)
  set(${result} ${code} PARENT_SCOPE)
  set(${lines} "${out}" PARENT_SCOPE)
endfunction()

set(failed FALSE)
macro(fail text)
  message("FAILED: ${text}")
  set(failed TRUE)
endmacro()

# Each form planted in a file of the programs, beside the look-alikes: each
# is refused by its file and line, and no look-alike is.
set(planted_files reader/Planted.cpp platform/Planted.h formats/Markstrip/planted.c)
set(root ${WORK}/planted)
make_tree(${root})
foreach(file IN LISTS planted_files)
  write_lines(${root} ${file} "// the lines below" ${removals} ${lookalikes})
endforeach()
run_check(${root} code lines)
if(code EQUAL 0)
  fail("the check passed a tree with planted removals")
endif()
foreach(file IN LISTS planted_files)
  set(number 1)
  foreach(line IN LISTS removals lookalikes)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" shown)
    list(FIND lines "${file}:${number}: removes or renames outside platform/Removal.cpp: ${shown}" at)
    if(line IN_LIST removals AND at EQUAL -1)
      fail("${file}:${number}: not refused: ${shown}")
    elseif(line IN_LIST lookalikes AND NOT at EQUAL -1)
      fail("${file}:${number}: refused what removes nothing: ${shown}")
    endif()
  endforeach()
endforeach()

# The same forms in the module itself, the look-alikes anywhere, and the
# tests and benchmarks (which the check does not read) pass.
set(root ${WORK}/clean)
make_tree(${root})
write_lines(${root} platform/Removal.cpp ${removals})
write_lines(${root} reader/Planted.cpp ${lookalikes})
write_lines(${root} tests/reader/PlantedTest.cpp ${removals})
write_lines(${root} bench/Planted.cpp ${removals})
run_check(${root} code lines)
if(NOT code EQUAL 0)
  list(JOIN lines "\n" out)
  fail("the check refused a tree whose removals are all in platform/Removal.cpp:\n${out}")
endif()

if(failed)
  message(FATAL_ERROR "The removals check let a removal through, or refused what removes nothing")
endif()
message("The removals check refuses every planted removal")
