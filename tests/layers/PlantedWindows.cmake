# The layers check catches a window planted in each windowless library, in
# every form an include can name it, and lets the windows' parts and the
# windowless includes be. It builds two small source trees under WORK and runs
# cmake/CheckLayers.cmake of SOURCE over each.
# Run as: cmake -DSOURCE=<source folder> -DQT_HEADERS=<Qt's header folder> -DWORK=<scratch folder> -P PlantedWindows.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Planted.cmake)

set(window_includes
    "#include <QtWidgets/QWidget>"
    "#include <QWidget>"
    "#include \"QWidget\""
    "#include <QtWidgets>"
    "  #  include <QtPrintSupport/QPrinter>"
    "#include \"qprinter.h\""
    "#include \"QtPrintSupport/qprintdialog.h\""
    "#include \"platform/QtInteraction.h\"")
set(windowless_includes
    "#include <QImage>"
    "#include <QtGui/QFont>"
    "#include \"QString\""
    "#include <sys/stat.h>"
    "#include \"platform/Cp1252.h\"")
list(JOIN window_includes "\n" window_text)
list(JOIN windowless_includes "\n" windowless_text)

# Each windowless library by one of its files, file=library.
set(planted platform/Planted.cpp=q_platform tests/platform/PlantedTest.cpp=q_platform core/Planted.h=q_core
    files/Planted.cpp=q_files formats/Planted.h=q_formats engine/Planted.cpp=q_engine
    tests/book/PlantedTest.cpp=q_engine)

# Runs the check over root; result and the lines it wrote come back.
function(run_check root result lines)
  run_check_script(CheckLayers.cmake ${root} code out -DQT_HEADERS=${QT_HEADERS})
  set(${result} ${code} PARENT_SCOPE)
  set(${lines} "${out}" PARENT_SCOPE)
endfunction()

# Writes text into the planted file of each windowless library under root.
function(plant root text)
  foreach(entry IN LISTS planted)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 file)
    file(WRITE ${root}/${file} "${text}")
  endforeach()
endfunction()

set(failed FALSE)
macro(fail text)
  message("FAILED: ${text}")
  set(failed TRUE)
endmacro()

# Windows planted in every windowless library: each include is refused, by its
# file and library, and nothing windowless is.
set(root ${WORK}/planted)
make_tree(${root})
plant(${root} "${windowless_text}\n${window_text}\n")
run_check(${root} code lines)
if(code EQUAL 0)
  fail("the check passed a tree with planted windows")
endif()
foreach(entry IN LISTS planted)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 file)
  list(GET entry 1 library)
  foreach(inc IN LISTS window_includes)
    list(FIND lines "${file}: ${library} holds no window, but this includes one: ${inc}" at)
    if(at EQUAL -1)
      fail("${file}: not refused: ${inc}")
    endif()
  endforeach()
  foreach(inc IN LISTS windowless_includes)
    list(FIND lines "${file}: ${library} holds no window, but this includes one: ${inc}" at)
    if(NOT at EQUAL -1)
      fail("${file}: refused a windowless include: ${inc}")
    endif()
  endforeach()
endforeach()

# The same windows in the windows' parts, beside the windowless includes in
# the windowless libraries, pass (but for a quoted Qt path, which the folder
# rule takes for a folder of the suite).
set(root ${WORK}/clean)
make_tree(${root})
set(windows_part_includes ${window_includes})
list(FILTER windows_part_includes EXCLUDE REGEX "\"Qt[A-Za-z]+/")
list(JOIN windows_part_includes "\n" windows_part_text)
foreach(file IN ITEMS platform/QtInteraction.cpp core/cSharedProgress.cpp files/ProgramWindows.cpp)
  file(WRITE ${root}/${file} "${windows_part_text}\n")
endforeach()
plant(${root} "${windowless_text}\n")
run_check(${root} code lines)
if(NOT code EQUAL 0)
  list(JOIN lines "\n" out)
  fail("the check refused a tree without planted windows:\n${out}")
endif()

if(failed)
  message(FATAL_ERROR "The layers check let a window through, or refused what is no window")
endif()
message("The layers check refuses every planted window")
